// The in-window file dialogs' text fields, driven by key events on the fake platform.
#include <gtest/gtest.h>

#include "engine/ui/window_dialogs.h"
#include "platform/vkeys.h"
#include "support/fakes.h"

namespace nubo {
namespace {

struct SaveDialog : ::testing::Test {
    test::FakePlatform platform;
    WindowDialogs dialogs{platform};
    std::string dir = test::MakeTempDir();

    void SetUp() override {
        platform.picture = Image(1280, 960);
        dialogs.StartFolder = dir;
        dialogs.SetMixSongName("Old song");
        dialogs.SetMixComposerName("Old composer");
        // A dialog that waits for more than the script gives is closed rather than hanging.
        platform.onWait = [this] {
            if (platform.events.empty() && ++idle > 100) platform.events.push_back({InputEvent::Close});
        };
    }
    void TearDown() override { test::RemoveTree(dir); }

    void key(int k, int shift = 0) {
        InputEvent e{InputEvent::KeyDown};
        e.key = k;
        e.shift = shift;
        platform.events.push_back(e);
    }
    void type(const std::string& text) {
        for (char c : text) {
            InputEvent e{InputEvent::KeyPress};
            e.key = static_cast<unsigned char>(c);
            platform.events.push_back(e);
        }
    }
    int idle = 0;
};

TEST_F(SaveDialog, TabSelectsAFieldsTextAndCtrlASelectsItAgain) {
    type("first.mix");
    key(vk::Tab);        // into the song field: its text is selected
    type("Fresh");       // and replaced
    key(vk::Tab);        // the composer field
    type("X");
    key('A', kCtrl);     // select all of "X"
    type("Y");           // and replace it
    key(vk::Tab);        // the check box
    key(vk::Tab);        // round to the name field, selected again
    key(vk::Tab, kShift);
    key(vk::Tab);        // back and forth: still selected
    type("second.mix");  // replaces "first.mix"
    key(vk::Return);
    dialogs.DoMixSaveDlg();
    EXPECT_EQ(dialogs.DLG_GetResult(), dir + "second.mix");
    EXPECT_EQ(dialogs.GetMixSongName(), "Fresh");
    EXPECT_EQ(dialogs.GetMixComposerName(), "Y");
}

TEST_F(SaveDialog, BackspaceClearsASelectedTextAndAnEmptyFieldHasNothingToSelect) {
    type("a.mix");
    key(vk::Tab);
    key(vk::Back);  // the selected song name goes at once
    type("Song");
    key(vk::Tab);
    key(vk::Back);  // the composer's name goes too
    key('A', kCtrl);  // nothing to select in an empty field
    type("Me");
    key(vk::Return);
    dialogs.DoMixSaveDlg();
    EXPECT_EQ(dialogs.DLG_GetResult(), dir + "a.mix");
    EXPECT_EQ(dialogs.GetMixSongName(), "Song");
    EXPECT_EQ(dialogs.GetMixComposerName(), "Me");
}

}  // namespace
}  // namespace nubo
