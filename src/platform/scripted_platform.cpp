#include "platform/scripted_platform.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace nubo {

namespace {

constexpr int kUntilDeadlineMs = 120000;

bool fileHolds(const std::string& pattern, long long bytes) {
    glob_t found{};
    bool holds = false;
    if (::glob(pattern.c_str(), 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc && !holds; ++i) {
            struct stat st{};
            holds = ::stat(found.gl_pathv[i], &st) == 0 && st.st_size >= bytes;
        }
    ::globfree(&found);
    return holds;
}

}  // namespace

std::deque<InputEvent> ScriptedPlatform::Parse(const std::string& text) {
    std::deque<InputEvent> out;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        InputEvent e;
        if (item.rfind("key:", 0) == 0) {
            e.kind = InputEvent::KeyDown;
            e.key = std::atoi(item.c_str() + 4);
            out.push_back(e);
            if (e.key == 13 || e.key == 27) {
                e.kind = InputEvent::KeyPress;
                out.push_back(e);
            }
        } else if (item.rfind("click:", 0) == 0) {
            int x = 0, y = 0;
            if (std::sscanf(item.c_str() + 6, "%d:%d", &x, &y) != 2) continue;
            e.button = 1;
            e.x = x;
            e.y = y;
            e.kind = InputEvent::MouseDown;
            out.push_back(e);
            e.kind = InputEvent::MouseUp;
            out.push_back(e);
        } else if (item.rfind("wait:", 0) == 0) {
            e.kind = InputEvent::None;  // a pause: key holds the milliseconds
            e.key = std::atoi(item.c_str() + 5);
            out.push_back(e);
        } else if (item.rfind("until:", 0) == 0) {
            size_t colon = item.rfind(':');
            if (colon <= 6) continue;
            e.kind = InputEvent::None;  // a pause until text (a pattern) names a file of y bytes
            e.text = item.substr(6, colon - 6);
            e.y = std::atoi(item.c_str() + colon + 1);
            e.key = kUntilDeadlineMs;
            out.push_back(e);
        } else if (item.rfind("drop:", 0) == 0) {
            e.kind = InputEvent::FileDropped;
            e.text = item.substr(5);
            out.push_back(e);
        } else if (item == "close") {
            e.kind = InputEvent::Close;
            out.push_back(e);
        }
    }
    return out;
}

bool ScriptedPlatform::pausing() {
    if (Script.empty() || Script.front().kind != InputEvent::None) return false;
    uint32_t now = in_.GetClock().Now();
    if (!pauseStarted_) {
        pauseStarted_ = true;
        pauseStart_ = now;
    }
    const InputEvent& pause = Script.front();
    bool came = !pause.text.empty() && fileHolds(pause.text, pause.y);
    if (!came && now - pauseStart_ < uint32_t(pause.key)) return true;
    if (!pause.text.empty() && !came)
        std::fprintf(stderr, "nubo: the test script waited %d s for %s to hold %d bytes; going on\n", pause.key / 1000,
                     pause.text.c_str(), pause.y);
    Script.pop_front();
    pauseStarted_ = false;
    return false;
}

bool ScriptedPlatform::PollEvent(InputEvent& e) {
    if (!Script.empty() && ready_() && !pausing() && !Script.empty()) {
        e = Script.front();
        Script.pop_front();
        return true;
    }
    return in_.PollEvent(e);
}

}  // namespace nubo
