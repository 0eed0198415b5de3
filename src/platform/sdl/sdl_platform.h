#pragma once
// The desktop through SDL2: window, persistent picture presented scaled to the window, events
// translated to the Windows key numbers the input code compares with, text through SDL2_ttf and
// fontconfig, cursors, the clock.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "platform/single_copy.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;
typedef struct _TTF_Font TTF_Font;

namespace nubo {

// Video drivers that show nothing to anyone (they draw into memory or nowhere).
bool UnseenVideoDriver(const std::string& driver);
// Why the program will not run on such a driver, naming the display variables it found.
std::string NoDisplayMessage(const std::string& driver, const char* display, const char* wayland);

class SdlClock : public Clock {
public:
    uint32_t Now() override;
    void Sleep(uint32_t ms) override;
};

class SdlPlatform : public Platform {
public:
    // windowed: a window instead of the full screen; forcedW/H: pretend the screen has that size.
    SdlPlatform(bool windowed, int forcedW, int forcedH);
    ~SdlPlatform() override;
    // Starts SDL's video; false with a reason when there is no display.
    bool Init(std::string& error);

    void ScreenSize(int& w, int& h) override;
    bool OpenWindow(const std::string& title, int w, int h) override;
    void ShowWindow() override;
    void RaiseWindow() override;
    void MinimiseWindow() override;
    void CloseWindow() override;

    Image& Picture() override { return picture_; }
    void Invalidate(const Rect& r) override;
    void SetOverlay(Overlay overlay) override;
    void Present() override;
    void HoldOverlay(bool hold) override;
    // The frame last shown in the window, at the window's size (tests look at it).
    bool ReadFrame(Image& out);
    // What reached the window so far: presents and the window pixels they sent.
    struct PresentCount {
        int presents = 0;
        int64_t pixels = 0;
    };
    PresentCount Presented() const { return presented_; }

    bool PollEvent(InputEvent& e) override;
    void WaitForEvent(uint32_t ms) override;
    bool KeyDown(int vk) override;
    bool KeyPressedSinceLastAsk(int vk) override;
    int ShiftState() override;
    void PointerPosition(int& x, int& y) override;
    void SetPointerPosition(int x, int y) override;

    int DrawText(Image& dst, int x, int y, const std::string& text, const FontSpec& font, uint32_t colour,
                 const Rect* clip) override;
    int MeasureText(const std::string& text, const FontSpec& font, int* height) override;

    void SetCursor(CursorKind kind) override;
    bool LoadCursor(CursorKind kind, const std::string& path) override;

    Clock& GetClock() override { return clock_; }
    bool ClaimSingleCopy(const std::string& runtimeDir) override { return single_.Claim(runtimeDir); }
    bool OpenWithDesktop(const std::string& path) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;

private:
    TTF_Font* font(const FontSpec& spec);
    void toPicture(int wx, int wy, int& px, int& py);
    bool pollEvent(InputEvent& e);
    void damage(const Rect& r);
    void askOverlay();
    void dropOverlay();
    void fitToWindow(int w, int h);
    Rect toWindow(const Rect& r) const;
    void compose(SDL_Surface* s, const Rect& windowRect);

    bool windowed_;
    int forcedW_, forcedH_;
    bool videoUp_ = false;
    SDL_Window* window_ = nullptr;
    Image picture_;
    // The overlay's own layer at the picture's size: transparent but for overlayRects_, which
    // hold what it drew last, and overlaySaved_ their pixels, to see whether a new ask changed any.
    Image overlayLayer_;
    std::vector<Rect> overlayRects_;
    std::vector<uint32_t> overlaySaved_;
    std::vector<Rect> dirty_;  // picture rectangles not yet in the window, apart from each other
    Overlay overlay_;
    bool overlayDue_ = false;
    int overlayHeld_ = 0;  // open dialogs: the overlay stays off while any is up
    uint32_t lastOverlay_ = 0;
    uint32_t frameMs_ = 17;         // one refresh of the window's screen
    uint32_t lastPresent_ = 0;      // SDL ticks of the last present that sent anything
    bool inputSincePresent_ = false;
    // The picture's place in the window (pixels; kept in proportion, black round it) and, for each
    // window column and row in it, the picture column and row shown there.
    int windowW_ = 0, windowH_ = 0;
    bool sendAll_ = true;  // the window was uncovered, resized or is new
    Rect view_;
    std::vector<int> sourceX_, sourceY_;
    std::vector<uint32_t> row_;  // one composed row when the window's format is not the picture's
    PresentCount presented_;
    SdlClock clock_;
    SingleCopy single_;
    std::map<std::tuple<std::string, int, bool, bool>, TTF_Font*> fonts_;
    std::map<CursorKind, SDL_Cursor*> cursors_;
    bool pressed_[256] = {};  // since last asked, by virtual key
    int heldButtons_ = 0;
    WheelAccumulator wheel_;  // a touchpad's fractions of a notch
    int lastDownButton_ = 0;
};

// Windows virtual key number of an SDL key, 0 when it has none.
int VirtualKeyOf(int sdlKeycode);

}  // namespace nubo
