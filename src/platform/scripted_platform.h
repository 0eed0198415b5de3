#pragma once
// A platform that passes everything to another one and, once a condition holds, delivers a
// scripted list of events first. End-to-end runs drive the real program with it
// (NUBO_TEST_EVENTS), and program tests use it over the fake platform.
#include <deque>
#include <functional>

#include "platform/platform.h"

namespace nubo {

class ScriptedPlatform : public Platform {
public:
    ScriptedPlatform(Platform& inner, std::function<bool()> ready) : in_(inner), ready_(std::move(ready)) {}
    std::deque<InputEvent> Script;

    // "key:27,key:13,click:100:200,wait:500,shot:/tmp/main.bmp,close": key-down (and the key-press
    // for Return and Escape), a left click at a picture point, a pause in milliseconds, the
    // program's picture written to a BMP file as it stands (the manual's pictures are taken so),
    // the close request. In Script a pause is a None event with the milliseconds in key, a picture
    // a None event with the file in text.
    static std::deque<InputEvent> Parse(const std::string& text);

    void ScreenSize(int& w, int& h) override { in_.ScreenSize(w, h); }
    bool OpenWindow(const std::string& t, int w, int h) override { return in_.OpenWindow(t, w, h); }
    void ShowWindow() override { in_.ShowWindow(); }
    void RaiseWindow() override { in_.RaiseWindow(); }
    void MinimiseWindow() override { in_.MinimiseWindow(); }
    void CloseWindow() override { in_.CloseWindow(); }
    Image& Picture() override { return in_.Picture(); }
    void Invalidate(const Rect& r) override { in_.Invalidate(r); }
    void SetOverlay(Overlay o) override { in_.SetOverlay(std::move(o)); }
    void Present() override { in_.Present(); }
    void HoldOverlay(bool hold) override { in_.HoldOverlay(hold); }
    bool PollEvent(InputEvent& e) override;
    void WaitForEvent(uint32_t ms) override {
        if (Script.empty() || !ready_() || pausing()) in_.WaitForEvent(ms);
    }
    bool KeyDown(int v) override { return in_.KeyDown(v); }
    bool KeyPressedSinceLastAsk(int v) override { return in_.KeyPressedSinceLastAsk(v); }
    int ShiftState() override { return in_.ShiftState(); }
    void PointerPosition(int& x, int& y) override { in_.PointerPosition(x, y); }
    void SetPointerPosition(int x, int y) override { in_.SetPointerPosition(x, y); }
    int DrawText(Image& d, int x, int y, const std::string& t, const FontSpec& f, uint32_t c, const Rect* cl) override {
        return in_.DrawText(d, x, y, t, f, c, cl);
    }
    int MeasureText(const std::string& t, const FontSpec& f, int* h) override { return in_.MeasureText(t, f, h); }
    void SetCursor(CursorKind k) override { in_.SetCursor(k); }
    bool LoadCursor(CursorKind k, const std::string& p) override { return in_.LoadCursor(k, p); }
    Clock& GetClock() override { return in_.GetClock(); }
    bool ClaimSingleCopy(const std::string& d) override { return in_.ClaimSingleCopy(d); }
    bool OpenWithDesktop(const std::string& p) override { return in_.OpenWithDesktop(p); }
    std::string ClipboardText() override { return in_.ClipboardText(); }
    void SetClipboardText(const std::string& t) override { in_.SetClipboardText(t); }

private:
    bool pausing();  // a "wait" at the front of the script has not run out yet

    Platform& in_;
    bool pauseStarted_ = false;
    uint32_t pauseStart_ = 0;
    std::function<bool()> ready_;
};

}  // namespace nubo
