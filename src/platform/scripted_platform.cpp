#include "platform/scripted_platform.h"

#include <cstdlib>
#include <sstream>

namespace nubo {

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
        } else if (item.rfind("drop:", 0) == 0) {
            e.kind = InputEvent::FileDropped;
            e.text = item.substr(5);
            out.push_back(e);
        } else if (item.rfind("shot:", 0) == 0 && item.size() > 5) {
            e.kind = InputEvent::None;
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
    if (Script.empty() || Script.front().kind != InputEvent::None || !Script.front().text.empty()) return false;
    uint32_t now = in_.GetClock().Now();
    if (!pauseStarted_) {
        pauseStarted_ = true;
        pauseStart_ = now;
    }
    if (now - pauseStart_ < uint32_t(Script.front().key)) return true;
    Script.pop_front();
    pauseStarted_ = false;
    return false;
}

bool ScriptedPlatform::PollEvent(InputEvent& e) {
    while (!Script.empty() && ready_() && !pausing() && !Script.empty()) {
        InputEvent next = std::move(Script.front());
        Script.pop_front();
        if (next.kind == InputEvent::None) {  // a picture to take; a failed one is left out
            WriteBmp(next.text, in_.Picture());
            continue;
        }
        e = std::move(next);
        return true;
    }
    return in_.PollEvent(e);
}

}  // namespace nubo
