/*
 * Turns a comma-separated test script into InputEvents and feeds them ahead of the inner
 * platform's own events, once ready_ reports true. Pauses and pictures travel in the queue as None
 * events: a pause holds milliseconds in key and, for an "until", a file pattern in text and a byte
 * count in y; a picture holds its file in text and -1 in y. PollEvent takes events from the front,
 * writing pictures as it meets them and stopping at a pause until pausing() lets it pass.
 * Meanwhile, and once the script is spent, the inner platform's events come through.
 */
#include "platform/scripted_platform.h"

#include <glob.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace nubo {

namespace {

// How long an until waits for its file before the script goes on anyway: two minutes.
constexpr int kUntilDeadlineMs = 120000;
constexpr int kShotMark = -1;  // y of a picture step; an "until" counts bytes there
// A None event with a file name and the mark in y is a picture; a pause with a pattern carries a
// byte count there instead.
bool isShot(const InputEvent& e) { return !e.text.empty() && e.y == kShotMark; }

// True when any file matching the glob pattern is at least bytes long; no match, or a failed stat
// on every match, gives false.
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
    WheelAccumulator wheel;  // wheel steps in fractions of a notch add up as a touchpad's do
    while (std::getline(ss, item, ',')) {
        InputEvent e;
        if (item.rfind("key:", 0) == 0) {
            // key:N or key:N:shift (shift bits: 1 Shift, 2 Ctrl, 4 Alt); Ctrl+letter also types
            // its control character, as the keyboard does.
            e.kind = InputEvent::KeyDown;
            // A key item without a number is dropped; one without shift leaves it 0.
            if (std::sscanf(item.c_str() + 4, "%d:%d", &e.key, &e.shift) < 1) continue;
            out.push_back(e);
            // Return and Escape also send the key-press, with the key number unchanged (13, 27).
            if (e.key == 13 || e.key == 27) {
                e.kind = InputEvent::KeyPress;
                out.push_back(e);
            } else if ((e.shift & kCtrl) && e.key >= 'A' && e.key <= 'Z') {
                e.kind = InputEvent::KeyPress;
                // key:67:2 gives KeyDown 67 with Ctrl, then KeyPress 3.
                e.key = e.key - 'A' + 1;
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
        } else if (item.rfind("drag:", 0) == 0) {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (std::sscanf(item.c_str() + 5, "%d:%d:%d:%d", &x1, &y1, &x2, &y2) != 4) continue;
            e.button = 1;
            e.x = x1;
            e.y = y1;
            e.kind = InputEvent::MouseDown;
            out.push_back(e);
            // The pointer goes in ten equal moves, with a 50 ms pause before each and before the
            // release: drag:0:0:100:50 moves through (10,5), (20,10) and on to (100,50).
            constexpr int kSteps = 10;
            for (int i = 1; i <= kSteps; ++i) {
                InputEvent pause;
                pause.key = 50;
                out.push_back(pause);
                e.kind = InputEvent::MouseMove;
                e.x = x1 + (x2 - x1) * i / kSteps;
                e.y = y1 + (y2 - y1) * i / kSteps;
                out.push_back(e);
            }
            InputEvent pause;
            pause.key = 50;
            out.push_back(pause);
            e.kind = InputEvent::MouseUp;
            out.push_back(e);
        } else if (item.rfind("wait:", 0) == 0) {
            e.kind = InputEvent::None;  // a pause: key holds the milliseconds
            e.key = std::atoi(item.c_str() + 5);
            out.push_back(e);
        } else if (item.rfind("until:", 0) == 0) {
            // The byte count follows the last colon, so the pattern may hold colons;
            // "until:out.bmp:1000" waits for out.bmp to reach 1000 bytes. A last colon at 5 or 6
            // means there is no pattern, and the item is dropped.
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
        } else if (item.rfind("shot:", 0) == 0 && item.size() > 5) {
            e.kind = InputEvent::None;  // a picture: the file in text, y -1 (an "until" counts bytes in y)
            e.text = item.substr(5);
            e.y = kShotMark;
            out.push_back(e);
        } else if (item.rfind("wheel:", 0) == 0) {
            // wheel:x:y:dx:dy, the turn in notches (fractions for a touchpad), up and right positive
            double dx = 0, dy = 0;
            if (std::sscanf(item.c_str() + 6, "%d:%d:%lf:%lf", &e.x, &e.y, &dx, &dy) != 4) continue;
            // The accumulator lives across the whole script: wheel:10:10:0:0.4 twice sends
            // nothing, and a third brings 1.2, sending one notch and keeping 0.2.
            wheel.Add(dx, dy, e.wheelX, e.wheelY);
            e.kind = InputEvent::Wheel;
            if (e.wheelX != 0 || e.wheelY != 0) out.push_back(e);
        } else if (item == "close") {
            e.kind = InputEvent::Close;
            out.push_back(e);
        }
    }
    return out;
}

// Only a pause at the front holds the script; its start is taken at the first ask, so the time
// counts from when the pause is reached, not from parsing.
bool ScriptedPlatform::pausing() {
    if (Script.empty() || Script.front().kind != InputEvent::None || isShot(Script.front())) return false;
    uint32_t now = in_.GetClock().Now();
    if (!pauseStarted_) {
        pauseStarted_ = true;
        pauseStart_ = now;
    }
    const InputEvent& pause = Script.front();
    bool came = !pause.text.empty() && fileHolds(pause.text, pause.y);
    // Unsigned subtraction keeps the elapsed time right across the clock's wrap; an until ends
    // early once its file arrives.
    if (!came && now - pauseStart_ < uint32_t(pause.key)) return true;
    // Only an until that ran out is reported; either way the pause is then removed and the next
    // item may run.
    if (!pause.text.empty() && !came)
        std::fprintf(stderr, "nubo: the test script waited %d s for %s to hold %d bytes; going on\n", pause.key / 1000,
                     pause.text.c_str(), pause.y);
    Script.pop_front();
    pauseStarted_ = false;
    return false;
}

bool ScriptedPlatform::PollEvent(InputEvent& e) {
    // pausing() may remove an expired pause and leave the script empty, hence the second check.
    while (!Script.empty() && ready_() && !pausing() && !Script.empty()) {
        InputEvent next = std::move(Script.front());
        Script.pop_front();
        if (next.kind == InputEvent::None && isShot(next)) {  // a picture to take; a failed one is left out
            // The picture written is the inner platform's persistent picture, without the overlay.
            WriteBmp(next.text, in_.Picture());
            continue;
        }
        e = std::move(next);
        if (e.kind == InputEvent::MouseDown || e.kind == InputEvent::MouseMove || e.kind == InputEvent::MouseUp) {
            pointerScripted_ = true;
            pointerX_ = e.x;
            pointerY_ = e.y;
        }
        return true;
    }
    // During a pause, before ready_ holds and after the script ends, the inner platform's events
    // come through unchanged.
    return in_.PollEvent(e);
}

void ScriptedPlatform::PointerPosition(int& x, int& y) {
    if (!pointerScripted_) {
        in_.PointerPosition(x, y);
        return;
    }
    x = pointerX_;
    y = pointerY_;
}

}  // namespace nubo
