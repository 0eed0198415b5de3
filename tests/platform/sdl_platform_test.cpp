// The real SDL platform on the offscreen video driver: what reaches the window while a question
// is open.
#include <gtest/gtest.h>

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
    sdl.SetOverlay([](Image& frame) {
        Fill(frame, frame.bounds(), 0xFFFF0000u);
        return true;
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

}  // namespace
}  // namespace nubo
