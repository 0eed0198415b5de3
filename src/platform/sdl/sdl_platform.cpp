/*
 * Implements the platform over SDL: a window showing a persistent picture, scaled in proportion
 * and centred, with an overlay composed over it; SDL events turned into InputEvents in picture
 * coordinates; text drawn with SDL_ttf from faces fontconfig finds; cursors, clipboard and the
 * desktop opener. Drawing marks rectangles dirty through Invalidate. Present merges them, asks the
 * overlay, composes each dirty rectangle into the window surface through the sourceX_ and sourceY_
 * tables that fitToWindow builds, and sends only those rectangles, at most once per screen refresh
 * unless input, a held overlay or a full repaint forces it. Init must succeed before OpenWindow,
 * and OpenWindow before anything that uses the window.
 */
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/vkeys.h"

// Passed to posix_spawnp so that the opener inherits this program's environment.
extern char** environ;

namespace nubo {

uint32_t SdlClock::Now() { return SDL_GetTicks(); }
void SdlClock::Sleep(uint32_t ms) { SDL_Delay(ms); }

// Maps an SDL key code to a Windows virtual key number, 0 for keys with none, which callers drop.
// Letters become upper-case codes (SDLK_c gives 67), digits their characters, and keypad 1 to 9
// become 97 to 105.
int VirtualKeyOf(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE: return vk::Back;
        case SDLK_TAB: return vk::Tab;
        case SDLK_RETURN: case SDLK_KP_ENTER: return vk::Return;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return vk::Shift;
        case SDLK_LCTRL: case SDLK_RCTRL: return vk::Control;
        case SDLK_LALT: case SDLK_RALT: return vk::Menu;
        case SDLK_ESCAPE: return vk::Escape;
        case SDLK_SPACE: return vk::Space;
        case SDLK_PAGEUP: return vk::Prior;
        case SDLK_PAGEDOWN: return vk::Next;
        case SDLK_END: return vk::End;
        case SDLK_HOME: return vk::Home;
        case SDLK_LEFT: return vk::Left;
        case SDLK_UP: return vk::Up;
        case SDLK_RIGHT: return vk::Right;
        case SDLK_DOWN: return vk::Down;
        case SDLK_INSERT: return vk::Insert;
        case SDLK_DELETE: return vk::Delete;
        case SDLK_KP_0: return 96;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_PLUS: return 187;
        case SDLK_MINUS: return 189;
        default: return 0;
    }
}

// The reverse map finds the named keys by running them through VirtualKeyOf, so the two tables
// cannot disagree; the left Shift, Ctrl and Alt stand for either side. Keypad keys and the plus
// and minus keys have no reverse and give 0.
static int sdlKeyOfVirtual(int v) {
    for (int k : {SDLK_BACKSPACE, SDLK_TAB, SDLK_RETURN, SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT, SDLK_ESCAPE,
                  SDLK_SPACE, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_END, SDLK_HOME, SDLK_LEFT, SDLK_UP, SDLK_RIGHT,
                  SDLK_DOWN, SDLK_INSERT, SDLK_DELETE})
        if (VirtualKeyOf(k) == v) return k;
    if (v >= 'A' && v <= 'Z') return SDLK_a + (v - 'A');
    if (v >= '0' && v <= '9') return SDLK_0 + (v - '0');
    if (v >= vk::F1 && v <= vk::F12) return SDLK_F1 + (v - vk::F1);
    return 0;
}

static int shiftBits(uint16_t mod) {
    return ((mod & KMOD_SHIFT) ? kShift : 0) | ((mod & KMOD_CTRL) ? kCtrl : 0) | ((mod & KMOD_ALT) ? kAlt : 0);
}

// Other buttons give 0, and their events are dropped.
static int buttonBit(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return kLeftButton;
        case SDL_BUTTON_RIGHT: return kRightButton;
        case SDL_BUTTON_MIDDLE: return kMiddleButton;
        default: return 0;
    }
}

// The drivers that draw into memory or show nothing in a window, matched without regard to case.
bool UnseenVideoDriver(const std::string& driver) {
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver.c_str(), name) == 0) return true;
    return false;
}

// Unset and empty variables count alike. With only DISPLAY set, the reason reads "DISPLAY=... did
// not answer"; with both set, "neither ... nor ... answered".
std::string NoDisplayMessage(const std::string& driver, const char* display, const char* wayland) {
    std::vector<std::string> set;
    if (display && *display) set.push_back(std::string("DISPLAY=") + display);
    if (wayland && *wayland) set.push_back(std::string("WAYLAND_DISPLAY=") + wayland);
    std::string why = set.empty()       ? "DISPLAY and WAYLAND_DISPLAY are not set"
                      : set.size() == 1 ? set[0] + " did not answer"
                                        : "neither " + set[0] + " nor " + set[1] + " answered";
    return "cannot open the display: " + why + ", and SDL's \"" + driver +
           "\" video driver shows nothing (SDL_VIDEODRIVER=" + driver + " runs without a display on purpose)";
}

SdlPlatform::SdlPlatform(bool windowed, int forcedW, int forcedH)
    : windowed_(windowed), forcedW_(forcedW), forcedH_(forcedH) {}

// Fonts and cursors are freed and the window destroyed before the libraries shut down.
SdlPlatform::~SdlPlatform() {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    for (auto& [k, c] : cursors_) SDL_FreeCursor(c);
    CloseWindow();
    if (TTF_WasInit()) TTF_Quit();
    if (videoUp_) SDL_Quit();
}

bool SdlPlatform::Init(std::string& error) {
    // Keeps the desktop's compositor on for this window.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window's pixels go straight to the display server. SDL's default backs the window
    // surface with OpenGL, which without a GPU means llvmpipe: two busy threads and 100 MB.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    // Set at once so the destructor calls SDL_Quit even when a later step fails.
    videoUp_ = true;
    // Without a display SDL falls back to a driver that draws into memory: the program would run
    // on, unseen and unanswerable, holding the single-copy claim. Such a driver is used only when
    // asked for by name (tests, the screenshot generator).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // Refused only when SDL chose such a driver itself; any non-empty SDL_VIDEODRIVER lets it run.
    if (driver && UnseenVideoDriver(driver) && !(asked && *asked)) {
        error = NoDisplayMessage(driver, SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY"));
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return false;
    }
    return true;
}

// A forced size wins; a desktop whose mode cannot be read counts as 1280 x 960.
void SdlPlatform::ScreenSize(int& w, int& h) {
    if (forcedW_ > 0) {
        w = forcedW_;
        h = forcedH_;
        return;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0) {
        w = 1280;
        h = 960;
        return;
    }
    if (windowed_) {
        // The largest layout that fits nine tenths of the desktop, as the window's size.
        static const int sizes[][2] = {{1280, 960}, {1152, 864}, {1024, 768}, {800, 600}, {640, 480}};
        for (auto& s : sizes) {
            if (s[0] <= mode.w * 9 / 10 && s[1] <= mode.h * 9 / 10) {
                w = s[0];
                h = s[1];
                return;
            }
        }
        w = 640;
        h = 480;
        return;
    }
    // A desktop much larger than the largest layout is seen at the scale where that layout fills
    // it; the picture is then presented scaled up.
    if (mode.w > 1400 || mode.h > 1100) {
        // A 2560 x 1440 desktop gives s = min(2.0, 1.5) = 1.5 and a picture of 1707 x 960.
        double s = std::min(mode.w / 1280.0, mode.h / 960.0);
        w = int(mode.w / s + 0.5);
        h = int(mode.h / s + 0.5);
    } else {
        w = mode.w;
        h = mode.h;
    }
}

bool SdlPlatform::OpenWindow(const std::string& title, int w, int h) {
    // A new picture, all black, replaces any earlier one; the window stays hidden until
    // ShowWindow.
    picture_ = Image(w, h, 0xFF000000u);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, ww = w, wh = h;
    SDL_DisplayMode mode{};
    // Full screen only when neither windowed nor given a forced size; otherwise a resizable window
    // of the picture's size, which fitToWindow then scales into.
    if (!windowed_ && forcedW_ == 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0) {
        // A borderless window over the whole desktop: as full as full screen, without the mode
        // switch a full-screen window waits for.
        flags |= SDL_WINDOW_BORDERLESS;
        x = y = 0;
        ww = mode.w;
        wh = mode.h;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window_ = SDL_CreateWindow(title.c_str(), x, y, ww, wh, flags);
    if (!window_) return false;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    // With high DPI the surface may have more pixels than the window has points; the view is
    // fitted to the surface's pixels.
    fitToWindow(s->w, s->h);
    // The first present sends the whole window.
    sendAll_ = true;
    // The screen's refresh, rounded up to whole milliseconds: presents never come faster.
    SDL_DisplayMode shown{};
    int hz = SDL_GetWindowDisplayMode(window_, &shown) == 0 && shown.refresh_rate > 0 ? shown.refresh_rate : 60;
    // 60 Hz gives 17 ms and 144 Hz gives 7 ms; a refresh that cannot be read counts as 60 Hz.
    frameMs_ = uint32_t((1000 + hz - 1) / hz);
    // Without this SDL sends no SDL_TEXTINPUT, and typed characters would not arrive.
    SDL_StartTextInput();
    return true;
}

void SdlPlatform::ShowWindow() {
    if (window_) SDL_ShowWindow(window_);
}

void SdlPlatform::RaiseWindow() {
    if (!window_) return;
    // Restored first, so a minimised window also comes back.
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlPlatform::MinimiseWindow() {
    if (window_) SDL_MinimizeWindow(window_);
}

void SdlPlatform::CloseWindow() {
    if (window_) SDL_DestroyWindow(window_);
    // Nulled so later calls, the destructor included, see no window.
    window_ = nullptr;
}

void SdlPlatform::Invalidate(const Rect& r) { damage(r); }

// Overlapping rectangles merge; apart ones stay apart, so a blinking button and the play cursor
// at opposite ends of the window send two small rectangles, not the window between them.
void SdlPlatform::damage(const Rect& area) {
    // With {0,0,10,10} and {20,0,10,10} dirty, damage {8,0,14,5} merges with the first into
    // {0,0,22,10}, and the restart then meets the second, leaving {0,0,30,10}.
    Rect r = area.intersect(picture_.bounds());
    if (r.empty()) return;
    for (size_t i = 0; i < dirty_.size();) {
        if (dirty_[i].intersect(r).empty()) {
            ++i;
            continue;
        }
        r = r.unite(dirty_[i]);
        dirty_.erase(dirty_.begin() + long(i));
        i = 0;  // the grown rectangle may now meet one already passed
    }
    dirty_.push_back(r);
    // Past 32 rectangles all become their bounding box, which keeps each merge pass short.
    if (dirty_.size() > 32) {
        Rect all;
        for (const Rect& d : dirty_) all = all.unite(d);
        dirty_.assign(1, all);
    }
}

void SdlPlatform::SetOverlay(Overlay overlay) {
    overlay_ = std::move(overlay);
    overlayDue_ = true;  // ask it at the next present, to show or remove it
}

void SdlPlatform::HoldOverlay(bool hold) {
    // Clamped at 0, so an extra release cannot leave the count negative.
    overlayHeld_ = std::max(0, overlayHeld_ + (hold ? 1 : -1));
}

// Copies the window surface as last composed, in window pixels, converted to 0xAARRGGBB; false
// without a window or surface, or when the conversion fails.
bool SdlPlatform::ReadFrame(Image& out) {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s || s->w <= 0 || s->h <= 0) return false;
    out = Image(s->w, s->h);
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    int ok = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                               out.px.data(), s->w * 4);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return ok == 0;
}

void SdlPlatform::fitToWindow(int w, int h) {
    windowW_ = w;
    windowH_ = h;
    view_ = {};
    sourceX_.clear();
    sourceY_.clear();
    // An empty window or picture leaves view_ empty and the tables cleared, and Present then shows
    // nothing.
    if (w <= 0 || h <= 0 || !picture_.valid()) return;
    // As large as fits, in proportion, centred.
    double scale = std::min(double(w) / picture_.w, double(h) / picture_.h);
    view_.w = std::clamp(int(picture_.w * scale + 0.5), 1, w);
    view_.h = std::clamp(int(picture_.h * scale + 0.5), 1, h);
    view_.x = (w - view_.w) / 2;
    view_.y = (h - view_.h) / 2;
    // Each entry is the picture column shown at that view column, never decreasing; at 1.125, view
    // columns 9 and 10 both show picture column 8.
    for (int x = 0; x < view_.w; ++x) sourceX_.push_back(int(int64_t(x) * picture_.w / view_.w));
    for (int y = 0; y < view_.h; ++y) sourceY_.push_back(int(int64_t(y) * picture_.h / view_.h));
}

// The window pixels that show picture pixels of r.
Rect SdlPlatform::toWindow(const Rect& r) const {
    // lower_bound finds the first view column whose source is at least v: at 1.125, picture column
    // 8 ({8,0,1,1}) gives view columns 9 to 11, so window columns 249 and 250.
    auto first = [](const std::vector<int>& source, int v) {
        return int(std::lower_bound(source.begin(), source.end(), v) - source.begin());
    };
    int x0 = first(sourceX_, r.x), x1 = first(sourceX_, r.x + r.w);
    int y0 = first(sourceY_, r.y), y1 = first(sourceY_, r.y + r.h);
    return {view_.x + x0, view_.y + y0, x1 - x0, y1 - y0};
}

// The picture with the overlay over it, into the window's rectangle wr.
void SdlPlatform::compose(SDL_Surface* s, const Rect& wr) {
    // When the surface already holds 32-bit xRGB, pixels go straight into it; otherwise each row
    // is composed in row_ and converted.
    bool sameFormat = s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
                      s->format->Gmask == 0xFF00u && s->format->Bmask == 0xFFu;
    if (!sameFormat) row_.resize(size_t(wr.w));
    // An overlay layer whose size differs from the picture is left out.
    bool layer = overlayLayer_.w == picture_.w && overlayLayer_.h == picture_.h;
    for (int y = wr.y; y < wr.y + wr.h; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        uint32_t* out = sameFormat ? line + wr.x : row_.data();
        // wr comes from toWindow, so it lies inside view_ and every table index is in range.
        size_t sy = size_t(sourceY_[size_t(y - view_.y)]);
        const uint32_t* pic = &picture_.px[sy * size_t(picture_.w)];
        const uint32_t* over = layer ? &overlayLayer_.px[sy * size_t(picture_.w)] : nullptr;
        for (int x = 0; x < wr.w; ++x) {
            int sx = sourceX_[size_t(wr.x + x - view_.x)];
            uint32_t c = pic[sx];
            uint32_t o = over ? over[sx] : 0u;
            // Alpha 255 replaces the picture pixel, 0 keeps it, and anything between blends each
            // channel with rounding: alpha 128 over black at 255 gives 128.
            uint32_t a = o >> 24;
            if (a == 255) {
                c = o;
            } else if (a) {
                auto mix = [&](int shift) {
                    uint32_t oc = (o >> shift) & 0xFF, pc = (c >> shift) & 0xFF;
                    return ((oc * a + pc * (255 - a) + 127) / 255) << shift;
                };
                c = mix(16) | mix(8) | mix(0);
            }
            out[x] = c | 0xFF000000u;
        }
        if (!sameFormat)
            SDL_ConvertPixels(wr.w, 1, SDL_PIXELFORMAT_ARGB8888, row_.data(), wr.w * 4, s->format->format,
                              static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch + size_t(wr.x) * s->format->BytesPerPixel,
                              s->pitch);
    }
}

// Asks the overlay again; what it covered before and covers now goes to the window only when a
// pixel of it changed: a still balloon or a cursor that has not moved costs nothing.
void SdlPlatform::askOverlay() {
    // A picture of a new size gets a new, clear layer, and rectangles kept from the old one are
    // forgotten.
    if (overlayLayer_.w != picture_.w || overlayLayer_.h != picture_.h) {
        overlayLayer_ = Image(picture_.w, picture_.h, 0);
        overlayRects_.clear();
    }
    std::vector<Rect> before = std::move(overlayRects_);
    overlaySaved_.clear();
    // The pixels under the last rectangles are saved in order, then cleared, so the overlay draws
    // onto an empty layer and its output can be compared.
    for (const Rect& r : before)
        for (int y = r.y; y < r.y + r.h; ++y) {
            uint32_t* row = &overlayLayer_.px[size_t(y) * overlayLayer_.w + r.x];
            overlaySaved_.insert(overlaySaved_.end(), row, row + r.w);
            std::fill(row, row + r.w, 0u);
        }
    std::vector<Rect> drawn;
    overlay_(overlayLayer_, drawn);
    overlayRects_.clear();
    for (const Rect& d : drawn) {
        Rect r = d.intersect(overlayLayer_.bounds());
        if (!r.empty()) overlayRects_.push_back(r);
    }
    bool changed = overlayRects_ != before;
    size_t k = 0;
    // Same rectangles, then pixel by pixel; k walks overlaySaved_ in the order it was filled.
    for (size_t i = 0; !changed && i < overlayRects_.size(); ++i) {
        const Rect& r = overlayRects_[i];
        for (int y = r.y; y < r.y + r.h && !changed; ++y, k += size_t(r.w)) {
            const uint32_t* row = &overlayLayer_.px[size_t(y) * overlayLayer_.w + r.x];
            changed = !std::equal(row, row + r.w, overlaySaved_.begin() + long(k));
        }
    }
    if (!changed) return;
    // Both old and new areas are damaged: what the overlay left shows the picture again, and what
    // it covers now is sent.
    for (const Rect& r : before) damage(r);
    for (const Rect& r : overlayRects_) damage(r);
}

// Clears what the overlay drew and damages it so that the picture beneath is sent again.
void SdlPlatform::dropOverlay() {
    for (const Rect& r : overlayRects_) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            uint32_t* row = &overlayLayer_.px[size_t(y) * overlayLayer_.w + r.x];
            std::fill(row, row + r.w, 0u);
        }
        damage(r);
    }
    overlayRects_.clear();
}

void SdlPlatform::Present() {
    SDL_Surface* s = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s) return;
    // A full repaint is due after an expose or size change, or when the surface no longer matches
    // the view.
    bool whole = sendAll_;
    if (s->w != windowW_ || s->h != windowH_) {
        fitToWindow(s->w, s->h);
        whole = true;
    }
    uint32_t now = SDL_GetTicks();
    // At most one present per screen refresh: what changes faster (meters, the play cursor while
    // the loop runs every few milliseconds) gathers in dirty_ until the next one. The answer to
    // input, a dialog and a whole window go at once.
    if (!whole && !inputSincePresent_ && !overlayHeld_ && now - lastPresent_ < frameMs_) return;
    sendAll_ = false;
    // sendAll_ is cleared here and not restored, so a whole repaint asked while the view is empty
    // is not sent later.
    if (view_.empty()) return;
    // The overlay is asked at most 60 times a second. While a dialog holds it, it is taken off at
    // once: a stale dragged block or balloon must never cover a question.
    if (overlay_ && !overlayHeld_) {
        // Asked at once after SetOverlay, otherwise every 16 ms at most.
        if (overlayDue_ || now - lastOverlay_ >= 16) {
            overlayDue_ = false;
            lastOverlay_ = now;
            askOverlay();
        }
    } else {
        dropOverlay();
    }
    // A whole repaint replaces the dirty list with the whole picture.
    if (whole) dirty_.assign(1, picture_.bounds());
    if (dirty_.empty()) return;
    std::vector<SDL_Rect> sent;
    if (whole) {
        // The bands outside the view are black, and the whole surface is sent.
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // round the picture
        sent.push_back({0, 0, s->w, s->h});
    }
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (const Rect& d : dirty_) {
        Rect wr = toWindow(d);
        if (wr.empty()) continue;
        compose(s, wr);
        if (!whole) sent.push_back({wr.x, wr.y, wr.w, wr.h});
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    dirty_.clear();
    // Nothing sent leaves lastPresent_ as it was, so the next present is not held back.
    if (sent.empty()) return;
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size()));
    lastPresent_ = now;
    inputSincePresent_ = false;
    ++presented_.presents;
    for (const SDL_Rect& r : sent) presented_.pixels += int64_t(r.w) * r.h;
}

void SdlPlatform::toPicture(int wx, int wy, int& px, int& py) {
    // Events and the pointer state come in window points; the picture may be shown scaled.
    px = wx;
    py = wy;
    if (!window_ || view_.empty() || !picture_.valid()) return;
    int points = 0, unused = 0;
    SDL_GetWindowSize(window_, &points, &unused);
    // The scale between window points and surface pixels: 960 points over 1920 pixels gives 2.
    double toPixels = points > 0 ? double(windowW_) / points : 1.0;
    // floor keeps points left of or above the view negative rather than rounding them to 0; at
    // 1.125 with the view at 240, window pixel 250 shows picture column 8.
    px = int(std::floor((wx * toPixels - view_.x) * picture_.w / view_.w));
    py = int(std::floor((wy * toPixels - view_.y) * picture_.h / view_.h));
}

bool SdlPlatform::PollEvent(InputEvent& out) {
    bool got = pollEvent(out);
    // Any event delivered lets the next present go at once, so the answer to input is not held for
    // a refresh.
    inputSincePresent_ = inputSincePresent_ || got;
    return got;
}

bool SdlPlatform::pollEvent(InputEvent& out) {
    // A raise request from a second copy comes before anything in SDL's queue.
    if (single_.RaiseRequested()) {
        out = {};
        out.kind = InputEvent::Raise;
        return true;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        out = {};
        switch (ev.type) {
            case SDL_QUIT:
                out.kind = InputEvent::Close;
                return true;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The next present sends the whole window.
                    sendAll_ = true;
                    out.kind = InputEvent::Exposed;
                    return true;
                }
                break;
            case SDL_KEYDOWN: {
                int v = VirtualKeyOf(ev.key.keysym.sym);
                if (!v) break;
                // Latched for KeyPressedSinceLastAsk, for codes under 256.
                if (v < 256) pressed_[v] = true;
                out.kind = InputEvent::KeyDown;
                out.key = v;
                out.shift = shiftBits(ev.key.keysym.mod);
                // Keys that give a character without text input: Ctrl+letter (1-26), Return,
                // Backspace, Escape. The key-press event follows the key-down.
                int ch = 0;
                // Ctrl with a letter gives 1 to 26, as Ctrl+C gives 3; Return, Backspace and
                // Escape give their own virtual key numbers, which match their characters.
                if ((out.shift & kCtrl) && v >= 'A' && v <= 'Z') ch = v - 'A' + 1;
                else if (v == vk::Return || v == vk::Back || v == vk::Escape) ch = v;
                if (ch) {
                    // The key-press goes through SDL's queue behind this key-down, carrying the
                    // character in code and the shift bits in data1.
                    SDL_Event press{};
                    press.type = SDL_USEREVENT;
                    press.user.code = ch;
                    press.user.data1 = reinterpret_cast<void*>(intptr_t(out.shift));  // Ctrl+Shift+Z redoes
                    SDL_PushEvent(&press);
                }
                return true;
            }
            case SDL_KEYUP: {
                int v = VirtualKeyOf(ev.key.keysym.sym);
                if (!v) break;
                out.kind = InputEvent::KeyUp;
                out.key = v;
                out.shift = shiftBits(ev.key.keysym.mod);
                return true;
            }
            case SDL_DROPFILE:
                if (!ev.drop.file) break;
                out.kind = InputEvent::FileDropped;
                out.text = ev.drop.file;
                // SDL hands the name over to be freed here.
                SDL_free(ev.drop.file);
                return true;
            case SDL_USEREVENT:
                out.kind = InputEvent::KeyPress;
                out.key = ev.user.code;
                out.shift = int(reinterpret_cast<intptr_t>(ev.user.data1));
                return true;
            case SDL_TEXTINPUT: {
                // One event per character, as its code point (input methods may send several at once:
                // the first is taken).
                const unsigned char* t = reinterpret_cast<const unsigned char*>(ev.text.text);
                // Decodes the first UTF-8 character: "é" arrives as C3 A9, and (0xC3 & 0x1F) << 6
                // | 0x29 gives 0xE9. A bad continuation byte gives 0, and the event is dropped.
                int ch = t[0];
                int more = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
                if (more) ch &= 0x3F >> more;
                for (int k = 1; k <= more; ++k) {
                    if ((t[k] & 0xC0) != 0x80) {
                        ch = 0;
                        break;
                    }
                    ch = (ch << 6) | (t[k] & 0x3F);
                }
                if (ch == 0 || ch > 0x10FFFF) break;
                // Ctrl-held characters were sent as key-presses at key-down, so they are not sent
                // twice.
                if (SDL_GetModState() & KMOD_CTRL) break;  // handled at key-down
                out.kind = InputEvent::KeyPress;
                out.key = ch;
                return true;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = buttonBit(ev.button.button);
                if (!b) break;
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                if (down) {
                    // The held set feeds MouseMove's button field; presses also latch LButton and
                    // RButton for KeyPressedSinceLastAsk.
                    heldButtons_ |= b;
                    if (b == kLeftButton) pressed_[vk::LButton] = true;
                    if (b == kRightButton) pressed_[vk::RButton] = true;
                } else {
                    heldButtons_ &= ~b;
                }
                out.kind = down ? InputEvent::MouseDown : InputEvent::MouseUp;
                out.button = b;
                out.shift = shiftBits(SDL_GetModState());
                toPicture(ev.button.x, ev.button.y, out.x, out.y);
                // The second press of a double click also reports the double click, as the
                // window system did: down, up, double click, up.
                if (down && ev.button.clicks == 2 && b == kLeftButton) {
                    // The queued double click carries no button or position.
                    SDL_Event dbl{};
                    dbl.type = SDL_USEREVENT + 1;
                    SDL_PushEvent(&dbl);
                }
                return true;
            }
            case SDL_MOUSEWHEEL: {
                double dx = ev.wheel.preciseX, dy = ev.wheel.preciseY;
                // A flipped wheel is turned back, so up and right are positive on every device.
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
                wheel_.Add(dx, dy, out.wheelX, out.wheelY);
                if (out.wheelX == 0 && out.wheelY == 0) break;  // a fraction: kept for the next
                out.kind = InputEvent::Wheel;
                out.shift = shiftBits(SDL_GetModState());
                int wx = 0, wy = 0;
                // The wheel event has no position of its own; the pointer's current one is used.
                SDL_GetMouseState(&wx, &wy);
                toPicture(wx, wy, out.x, out.y);
                return true;
            }
            case SDL_MOUSEMOTION:
                out.kind = InputEvent::MouseMove;
                out.button = heldButtons_;
                out.shift = shiftBits(SDL_GetModState());
                toPicture(ev.motion.x, ev.motion.y, out.x, out.y);
                return true;
            default:
                if (ev.type == SDL_USEREVENT + 1) {
                    out.kind = InputEvent::DblClick;
                    return true;
                }
                break;
        }
    }
    return false;
}

void SdlPlatform::WaitForEvent(uint32_t ms) {
    // Returns at once while SDL's queue holds anything.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    // A present held back for the screen's next refresh is due then, not at the caller's timeout.
    uint32_t since = SDL_GetTicks() - lastPresent_;
    // With 17 ms frames and 5 ms since the last present, a held-back present limits the wait to 12
    // ms.
    if ((!dirty_.empty() || overlayDue_) && since < frameMs_) ms = std::min(ms, frameMs_ - since);
    SDL_WaitEventTimeout(nullptr, int(ms));
}

bool SdlPlatform::KeyDown(int v) {
    // Buttons and modifiers come from SDL's live state; other keys go through the reverse map to
    // the keyboard state, and keys without one read as up.
    if (v == vk::LButton) return SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT);
    if (v == vk::RButton) return SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_RIGHT);
    if (v == vk::Shift) return SDL_GetModState() & KMOD_SHIFT;
    if (v == vk::Control) return SDL_GetModState() & KMOD_CTRL;
    if (v == vk::Menu) return SDL_GetModState() & KMOD_ALT;
    int k = sdlKeyOfVirtual(v);
    if (!k) return false;
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    return state[SDL_GetScancodeFromKey(k)] != 0;
}

bool SdlPlatform::KeyPressedSinceLastAsk(int v) {
    if (v < 0 || v >= 256) return false;
    // Pumping refreshes the keyboard state; latches are set only as pollEvent takes events.
    SDL_PumpEvents();
    // True when latched since the last ask or held now; the latch is cleared either way.
    bool was = pressed_[v] || KeyDown(v);
    pressed_[v] = false;
    return was;
}

int SdlPlatform::ShiftState() { return shiftBits(SDL_GetModState()); }

void SdlPlatform::PointerPosition(int& x, int& y) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    toPicture(wx, wy, x, y);
}

void SdlPlatform::SetPointerPosition(int x, int y) {
    if (!window_ || view_.empty() || !picture_.valid()) return;
    int points = 0, unused = 0;
    SDL_GetWindowSize(window_, &points, &unused);
    // The inverse of toPicture: from surface pixels back to window points.
    double toPoints = windowW_ > 0 && points > 0 ? double(points) / windowW_ : 1.0;
    // Aims at the centre of the picture pixel's area: at 1.125 with the view at 240, picture
    // column 8 gives 240 + int(8.5 * 1.125) = 249.
    int wx = view_.x + int((x + 0.5) * view_.w / picture_.w);
    int wy = view_.y + int((y + 0.5) * view_.h / picture_.h);
    SDL_WarpMouseInWindow(window_, int(wx * toPoints), int(wy * toPoints));
}

// Old font names map to the faces Debian ships; fontconfig finds the file.
static std::string fontFile(const FontSpec& spec) {
    std::string family = spec.name;
    std::string lower = family;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // An empty name also means Liberation Sans; other names go to fontconfig unchanged.
    if (lower == "arial" || lower.empty()) family = "Liberation Sans";
    else if (lower == "ms sans serif" || lower == "tahoma" || lower == "verdana") family = "DejaVu Sans";
    else if (lower == "courier new" || lower == "courier") family = "Liberation Mono";
    else if (lower == "times new roman") family = "Liberation Serif";
    std::string result;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return result;
    FcPatternAddInteger(pat, FC_WEIGHT, spec.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, spec.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // Returns an empty name when fontconfig finds no match or no file.
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) result = reinterpret_cast<char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return result;
}

TTF_Font* SdlPlatform::font(const FontSpec& spec) {
    // The cache is keyed by the name as given, the clamped size and the style; a face that failed
    // to open is cached as null and not searched for again.
    int size = std::clamp(spec.size, 4, 200);
    auto key = std::make_tuple(spec.name, size, spec.bold, spec.italic);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    std::string file = fontFile(spec);
    if (!file.empty()) f = TTF_OpenFont(file.c_str(), size);
    fonts_[key] = f;
    return f;
}

static bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte calls for, -1 for a stray
        // continuation or a byte of 0xF8 and up; a sequence running past the end fails the length
        // check.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + size_t(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + size_t(k)]) >> 6) != 2) return false;
        i += size_t(n) + 1;
    }
    return true;
}

// Texts are 8-bit; valid UTF-8 passes, anything else is read as Latin-1.
static std::string toUtf8(const std::string& s) {
    if (validUtf8(s)) return s;
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Each byte of 0x80 and above becomes two: 0xE9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int SdlPlatform::DrawText(Image& dst, int x, int y, const std::string& text, const FontSpec& spec, uint32_t colour,
                          const Rect* clip) {
    if (text.empty()) return 0;
    TTF_Font* f = font(spec);
    if (!f) return 0;
    // The text is rendered opaque in colour; the font's edge coverage comes back as alpha, which
    // is blended into dst below.
    SDL_Color c{Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour), 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, toUtf8(text).c_str(), c);
    if (!s) return 0;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!conv) return 0;
    // Clipped to dst and the clip; row and column indices into the text surface are taken relative
    // to x and y.
    Rect area = Rect{x, y, conv->w, conv->h}.intersect(dst.bounds());
    if (clip) area = area.intersect(*clip);
    SDL_LockSurface(conv);
    for (int yy = area.y; yy < area.y + area.h; ++yy) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + size_t(yy - y) * conv->pitch);
        for (int xx = area.x; xx < area.x + area.w; ++xx) {
            uint32_t s2 = row[xx - x];
            uint32_t a = s2 >> 24;
            if (a == 0) continue;
            uint32_t& d = dst.at(xx, yy);
            auto mix = [&](int shift) {
                uint32_t sc = (s2 >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                return ((sc * a + dc * (255 - a) + 127) / 255) << shift;
            };
            d = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
    SDL_UnlockSurface(conv);
    // The full rendered width, even when clipping drew less of it.
    int w = conv->w;
    SDL_FreeSurface(conv);
    return w;
}

int SdlPlatform::MeasureText(const std::string& text, const FontSpec& spec, int* height) {
    TTF_Font* f = font(spec);
    int w = 0, h = 0;
    if (f) {
        // Empty text measures 0 wide and the font's height tall; without a font both are 0.
        if (text.empty()) h = TTF_FontHeight(f);
        else TTF_SizeUTF8(f, toUtf8(text).c_str(), &w, &h);
    }
    if (height) *height = h;
    return w;
}

void SdlPlatform::SetCursor(CursorKind kind) {
    if (!window_) return;
    auto it = cursors_.find(kind);
    // Each kind's cursor is made once and kept; Null is kept as null, so it always hides the
    // pointer.
    if (it == cursors_.end()) {
        SDL_Cursor* c = nullptr;
        switch (kind) {
            case CursorKind::Default: c = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW); break;
            case CursorKind::Wait: c = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT); break;
            case CursorKind::Erase: c = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR); break;
            case CursorKind::Null: c = nullptr; break;
        }
        it = cursors_.emplace(kind, c).first;
    }
    // The null cursor hides the pointer unless a picture was loaded for it.
    if (kind == CursorKind::Null && !it->second) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // Any other kind shows the pointer again, after Null hid it.
    SDL_ShowCursor(SDL_ENABLE);
    if (it->second) SDL_SetCursor(it->second);
}

// Custom cursor files are not loaded; callers keep the built-in cursors.
bool SdlPlatform::LoadCursor(CursorKind, const std::string&) { return false; }

bool SdlPlatform::OpenWithDesktop(const std::string& path) {
    // Openers still running from earlier calls are collected when they end.
    static std::vector<pid_t> running;
    // Reaps openers that have ended since earlier calls, so none is left a zombie.
    std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    // An argument vector, never a shell: the path cannot become a command.
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    // xdg-open ends at once with a failure when no handler (no browser) exists; a handler it
    // started keeps it running, which counts as opened.
    for (int waited = 0; waited < 2000; waited += 20) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return false;
        SDL_Delay(20);
    }
    running.push_back(pid);
    return true;
}

std::string SdlPlatform::ClipboardText() {
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    // SDL's copy is freed here, after it is copied into out.
    SDL_free(t);
    return out;
}

void SdlPlatform::SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

}  // namespace nubo
