#pragma once
// What the program's logic asks of the desktop: a window with a persistent picture, its events,
// text, cursors, a millisecond clock. The SDL implementation lives in platform/sdl; tests use a
// fake. Nothing here includes SDL.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"

namespace nubo {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Now() = 0;            // milliseconds, wraps like the old tick counter
    virtual void Sleep(uint32_t ms) = 0;
};

// Shift bits as the input code compares them.
enum ShiftBits { kShift = 1, kCtrl = 2, kAlt = 4 };
// Pointer buttons: 1 left, 2 right, 4 middle.
enum MouseButtons { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

struct InputEvent {
    enum Kind {
        None,
        MouseDown,   // button, shift, x, y (layout coordinates are the picture's; see Platform)
        MouseUp,
        MouseMove,   // button = buttons held
        DblClick,
        KeyDown,     // key = Windows virtual key number, shift
        KeyUp,
        KeyPress,    // key = character's code point (Ctrl+letter gives 1-26)
        Close,       // the window's close button or the desktop asked to quit
        Raise,       // a second copy asked us to come to the front
        Exposed,     // the window needs a full repaint
        FileDropped, // text = the path of a file dropped on the window from the desktop
        Wheel,       // x, y = the pointer; wheelX, wheelY = whole notches; shift
    };
    Kind kind = None;
    int button = 0;
    int shift = 0;
    int x = 0, y = 0;
    int key = 0;
    std::string text = {};
    int wheelX = 0, wheelY = 0;  // Wheel: right and up (away from the user) count positive
};

// Smooth scrolling (a touchpad's fractions of a notch) adds up to whole notches; a turn of the
// other way starts afresh, so a reversal answers at once.
struct WheelAccumulator {
    double restX = 0, restY = 0;
    void Add(double dx, double dy, int& notchesX, int& notchesY) {
        auto add = [](double& rest, double d) {
            if ((rest > 0 && d < 0) || (rest < 0 && d > 0)) rest = 0;
            rest += d;
            int whole = int(rest);  // towards zero
            rest -= whole;
            return whole;
        };
        notchesX = add(restX, dx);
        notchesY = add(restY, dy);
    }
};

enum class CursorKind { Default, Wait, Null, Erase };

struct FontSpec {
    std::string name;   // "Arial", "MS Sans Serif", ... mapped to installed faces by fontconfig
    int size = 10;      // pixel height of the em
    bool bold = false;
    bool italic = false;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Screen size in pixels (the whole desktop, or the window's size when windowed).
    virtual void ScreenSize(int& w, int& h) = 0;
    // Opens the window with a persistent picture of w x h pixels, hidden until ShowWindow.
    virtual bool OpenWindow(const std::string& title, int w, int h) = 0;
    virtual void ShowWindow() = 0;
    virtual void RaiseWindow() = 0;
    virtual void MinimiseWindow() = 0;
    virtual void CloseWindow() = 0;

    // The persistent picture: everything drawn stays until drawn over.
    virtual Image& Picture() = 0;
    virtual void Invalidate(const Rect& r) = 0;
    // Drawn after the persistent picture on every present, never into it (play cursor, drag frame).
    // It adds each rectangle it drew to drawn: only those reach the window, and only when a pixel
    // in them changed, so a still or empty overlay costs nothing.
    using Overlay = std::function<void(Image& frame, std::vector<Rect>& drawn)>;
    virtual void SetOverlay(Overlay overlay) = 0;
    // Shows what changed since the last call.
    virtual void Present() = 0;
    // While held (calls nest), presents leave the overlay off: a modal dialog drawn in the
    // picture is what the user must see.
    virtual void HoldOverlay(bool) {}

    // Next pending event, without waiting; false when there is none.
    virtual bool PollEvent(InputEvent& e) = 0;
    // Waits up to ms for an event to arrive (does not take it).
    virtual void WaitForEvent(uint32_t ms) = 0;
    // Asynchronous state: is the Windows virtual key down now; was it pressed since the last ask.
    virtual bool KeyDown(int vk) = 0;
    virtual bool KeyPressedSinceLastAsk(int vk) = 0;
    virtual int ShiftState() = 0;
    virtual void PointerPosition(int& x, int& y) = 0;
    virtual void SetPointerPosition(int x, int y) = 0;

    // One line of text into a picture, clipped to clip; returns the width drawn.
    virtual int DrawText(Image& dst, int x, int y, const std::string& text, const FontSpec& font,
                         uint32_t colour, const Rect* clip = nullptr) = 0;
    virtual int MeasureText(const std::string& text, const FontSpec& font, int* height = nullptr) = 0;

    virtual void SetCursor(CursorKind kind) = 0;
    // Loads a custom cursor from a .cur file (Null, Erase); false when it cannot.
    virtual bool LoadCursor(CursorKind kind, const std::string& path) = 0;

    virtual Clock& GetClock() = 0;

    // Single copy: true when this is the only running copy. Otherwise the running copy has been
    // asked to come to the front (it sees a Raise event) and false is returned.
    virtual bool ClaimSingleCopy(const std::string& runtimeDir) = 0;

    // Opens a file or address with the desktop's handler (no shell involved).
    virtual bool OpenWithDesktop(const std::string& path) = 0;

    // The desktop's clipboard, as UTF-8 text (empty when it holds none).
    virtual std::string ClipboardText() { return {}; }
    virtual void SetClipboardText(const std::string&) {}
};

}  // namespace nubo
