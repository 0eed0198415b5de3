#pragma once
// A platform without a display: a picture in memory, no events, the real clock. Used where the
// program runs from a terminal (--render) and by tools.
#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace nubo {

class SteadyClock : public Clock {
public:
    uint32_t Now() override {
        return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class HeadlessPlatform : public Platform {
public:
    void ScreenSize(int& w, int& h) override { w = 1280; h = 960; }
    bool OpenWindow(const std::string&, int w, int h) override { picture_ = Image(w, h); return true; }
    void ShowWindow() override {}
    void RaiseWindow() override {}
    void MinimiseWindow() override {}
    void CloseWindow() override {}
    Image& Picture() override { return picture_; }
    void Invalidate(const Rect&) override {}
    void SetOverlay(Overlay) override {}
    void Present() override {}
    bool PollEvent(InputEvent&) override { return false; }
    void WaitForEvent(uint32_t) override {}
    bool KeyDown(int) override { return false; }
    bool KeyPressedSinceLastAsk(int) override { return false; }
    int ShiftState() override { return 0; }
    void PointerPosition(int& x, int& y) override { x = y = 0; }
    void SetPointerPosition(int, int) override {}
    // Text is a box of the text's measure: the pixels cost about what letters would.
    int DrawText(Image& dst, int x, int y, const std::string& t, const FontSpec& f, uint32_t c, const Rect* clip) override {
        int h = 0;
        int w = MeasureText(t, f, &h);
        Fill(dst, {x, y, w, h}, c, clip);
        return w;
    }
    int MeasureText(const std::string& t, const FontSpec& f, int* h) override {
        if (h) *h = f.size;
        return int(t.size()) * f.size / 2;
    }
    void SetCursor(CursorKind) override {}
    bool LoadCursor(CursorKind, const std::string&) override { return false; }
    Clock& GetClock() override { return clock_; }
    bool ClaimSingleCopy(const std::string&) override { return true; }
    bool OpenWithDesktop(const std::string&) override { return false; }

private:
    Image picture_{1280, 960};
    SteadyClock clock_;
};

}  // namespace nubo
