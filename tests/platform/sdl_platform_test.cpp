// The real SDL platform on the offscreen video driver: what reaches the window, how much of it is
// sent, and what shows while a question is open.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/ui/window_dialogs.h"
#include "platform/scripted_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/vkeys.h"

namespace nubo {
namespace {

// Passes everything to the SDL platform and keeps the window's frame each time the dialog
// waits for an event, that is, what the user sees while it waits.
class WatchingPlatform : public ScriptedPlatform {
public:
    WatchingPlatform(SdlPlatform& sdl) : ScriptedPlatform(sdl, [] { return true; }), sdl_(sdl) {}
    void WaitForEvent(uint32_t ms) override {
        Image frame;
        if (sdl_.ReadFrame(frame)) frames.push_back(std::move(frame));
        ScriptedPlatform::WaitForEvent(ms);
    }
    std::vector<Image> frames;

private:
    SdlPlatform& sdl_;
};

TEST(SdlPlatform, AQuestionIsOnScreenTheMomentItIsAskedWhateverTheOverlayShowed) {
    SdlPlatform sdl(true, 0, 0);
    std::string error;
    ASSERT_TRUE(sdl.Init(error)) << error;
    ASSERT_TRUE(sdl.OpenWindow("test", 640, 480));
    Fill(sdl.Picture(), sdl.Picture().bounds(), 0xFF000000u);
    // An overlay over the whole window: a dragged block, a balloon or the cursor, grown large.
    sdl.SetOverlay([](Image& frame, std::vector<Rect>& drawn) {
        Fill(frame, frame.bounds(), 0xFFFF0000u);
        drawn.push_back(frame.bounds());
    });
    sdl.Present();

    WatchingPlatform watching(sdl);
    InputEvent escape{InputEvent::KeyDown};
    escape.key = vk::Escape;
    watching.Script.push_back(escape);
    WindowDialogs dialogs(watching);
    EXPECT_EQ(dialogs.MsgBox("Delete the selected samples from the arrangement?", "Delete samples",
                             MsgButtons::YesNo, MsgIcon::Warning),
              IdNo);
    ASSERT_FALSE(watching.frames.empty());
    const Image& seen = watching.frames.front();
    ASSERT_EQ(seen.w, 640);
    // The box lies round the window's centre, its panel shows and nothing covers it.
    int panel = 0, covered = 0;
    for (int y = 220; y < 260; ++y)
        for (int x = 260; x < 380; ++x) {
            uint32_t c = seen.at(x, y) & 0xFFFFFFu;
            panel += c == 0x23272Eu;
            covered += c == 0xFF0000u;
        }
    EXPECT_GT(panel, 1000);
    EXPECT_EQ(covered, 0);
}

// A window of 640 x 480 on a grey picture, shown once.
struct ShownWindow {
    SdlPlatform sdl{true, 0, 0};
    ShownWindow() {
        std::string error;
        EXPECT_TRUE(sdl.Init(error)) << error;
        EXPECT_TRUE(sdl.OpenWindow("test", 640, 480));
        Fill(sdl.Picture(), sdl.Picture().bounds(), kGrey);
        sdl.Present();
    }
    uint32_t seen(int x, int y) {
        Image frame;
        EXPECT_TRUE(sdl.ReadFrame(frame));
        return frame.valid() ? frame.at(x, y) & 0xFFFFFFu : 0;
    }
    // Presents after the overlay may be asked again (at most every 16 ms); returns the window
    // pixels sent.
    int64_t presentLater() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int64_t before = sdl.Presented().pixels;
        sdl.Present();
        return sdl.Presented().pixels - before;
    }
    static constexpr uint32_t kGrey = 0xFF404040u;
};

TEST(SdlPlatform, SendsOnlyTheRectanglesThatChangedAndNothingWhenNothingDid) {
    ShownWindow w;
    ASSERT_EQ(w.sdl.Presented().presents, 1);
    EXPECT_EQ(w.sdl.Presented().pixels, 640 * 480);
    EXPECT_EQ(w.presentLater(), 0);
    EXPECT_EQ(w.sdl.Presented().presents, 1) << "a present with nothing changed";

    // A blinking button at one corner and a meter at the other: two rectangles, not the window
    // between them. Overlapping ones merge.
    Fill(w.sdl.Picture(), {10, 10, 20, 5}, 0xFF00FF00u);
    Fill(w.sdl.Picture(), {600, 400, 4, 50}, 0xFF0000FFu);
    w.sdl.Invalidate({10, 10, 20, 5});
    w.sdl.Invalidate({600, 400, 4, 50});
    w.sdl.Invalidate({600, 420, 4, 50});
    EXPECT_EQ(w.presentLater(), 20 * 5 + 4 * 70);
    EXPECT_EQ(w.seen(15, 12), 0x00FF00u);
    EXPECT_EQ(w.seen(601, 449), 0x0000FFu);
    EXPECT_EQ(w.seen(300, 200), 0x404040u);
}

TEST(SdlPlatform, AMovingOverlayCostsItsOldAndNewRectanglesAndLeavesNoTrail) {
    ShownWindow w;
    int cursorX = 100;
    bool shown = true;
    w.sdl.SetOverlay([&](Image& frame, std::vector<Rect>& drawn) {
        if (!shown) return;
        Rect line{cursorX, 50, 1, 300};
        Fill(frame, line, 0xFFFFFFFFu);
        drawn.push_back(line);
    });
    EXPECT_EQ(w.presentLater(), 300);
    EXPECT_EQ(w.seen(100, 60), 0xFFFFFFu);
    EXPECT_EQ(w.presentLater(), 0) << "the cursor stands still";

    cursorX = 101;
    EXPECT_EQ(w.presentLater(), 600);
    EXPECT_EQ(w.seen(101, 60), 0xFFFFFFu);
    EXPECT_EQ(w.seen(100, 60), 0x404040u) << "a trail";

    // The picture redrawn under the cursor keeps the cursor over it.
    Fill(w.sdl.Picture(), {80, 40, 40, 40}, 0xFF800000u);
    w.sdl.Invalidate({80, 40, 40, 40});
    w.presentLater();
    EXPECT_EQ(w.seen(101, 60), 0xFFFFFFu);
    EXPECT_EQ(w.seen(102, 60), 0x800000u);

    shown = false;
    EXPECT_EQ(w.presentLater(), 300);
    EXPECT_EQ(w.seen(101, 60), 0x800000u);
    EXPECT_EQ(w.seen(101, 200), 0x404040u);
    w.sdl.SetOverlay(nullptr);
    EXPECT_EQ(w.presentLater(), 0);
}

// A meter redrawn on every pass of a loop that runs far faster than the screen: the window gets
// at most one present per refresh, and the last state arrives once the wait is over. An answer to
// input is not held back.
TEST(SdlPlatform, PresentsAtMostOncePerRefreshYetShowsTheLastStateAndAnswersInputAtOnce) {
    ShownWindow w;
    const int before = w.sdl.Presented().presents;
    const uint32_t t0 = SDL_GetTicks();
    for (int i = 0; i < 200; ++i) {
        Fill(w.sdl.Picture(), {20, 20, 10, 100}, 0xFF000000u | uint32_t(i));
        w.sdl.Invalidate({20, 20, 10, 100});
        w.sdl.Present();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const uint32_t spent = SDL_GetTicks() - t0;
    const int sent = w.sdl.Presented().presents - before;
    // The screen of the offscreen driver has no rate: 60 Hz, presents 17 ms apart.
    EXPECT_LE(sent, int(spent / 17) + 1) << "presents in " << spent << " ms";
    for (uint32_t waited = SDL_GetTicks(); w.seen(25, 30) != 199u && SDL_GetTicks() - waited < 10000;) {
        w.sdl.WaitForEvent(1000);  // returns when the held present is due
        w.sdl.Present();
    }
    EXPECT_EQ(w.seen(25, 30), 199u) << "the last state never reached the window";

    // A key press: its answer goes to the window in the same pass, however recent the last present.
    Fill(w.sdl.Picture(), {20, 20, 10, 100}, 0xFF00FF00u);
    w.sdl.Invalidate({20, 20, 10, 100});
    w.sdl.Present();  // shown, or held right after the one above
    SDL_Event key{};
    key.type = SDL_USEREVENT;  // the key press that follows a key-down
    key.user.code = 'a';
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    InputEvent e;
    bool pressed = false;  // SDL may answer "none" once first, for what an earlier pump left
    for (int i = 0; i < 10 && !pressed; ++i)
        while (!pressed && w.sdl.PollEvent(e)) pressed = e.kind == InputEvent::KeyPress;
    ASSERT_TRUE(pressed);
    Fill(w.sdl.Picture(), {20, 20, 10, 100}, 0xFF0000FFu);
    w.sdl.Invalidate({20, 20, 10, 100});
    w.sdl.Present();
    EXPECT_EQ(w.seen(25, 30), 0x0000FFu);
}

}  // namespace
}  // namespace nubo
