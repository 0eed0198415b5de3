/*
 * Tests the list of recently used mixes. NoteRecentMix puts a path on top, keeps it once, skips
 * relative paths and keeps eight at most; a later program given the same config folder reads the
 * list back with ReadRecentMixes. The second test drives the save and load commands through
 * scripted dialogs, then the disk menu, where the recent mixes follow six commands and a missing
 * file is greyed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "arrangement/tracks.h"
#include "dispatch/follow_ups.h"
#include "dispatch/mix_commands.h"
#include "mixfile/recent_mixes.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Each program gets its own config folder inside the test folder, created at once so the list can
// be kept there.
struct Recent : test::TestProgram {
    Recent() {
        p->library.Samples.Source[1] = kSourceMain;
        p->library.Samples.Bars[1] = 2;
        p->start.WindowsDir = dir + "config/";
        p->start.TempDir = dir + "tmp/";
        p->start.SampleDir = dir;
        std::filesystem::create_directories(p->start.WindowsDir);
    }
};

TEST(RecentMixes, TheNewestFirstEachOnceEightAtMostAndKeptAcrossRuns) {
    Recent r;
    for (int n = 1; n <= 10; ++n) NoteRecentMix(*r, "/music/song" + std::to_string(n) + ".mix");
    NoteRecentMix(*r, "/music/song5.mix");  // again: to the top, not twice
    NoteRecentMix(*r, "relative.mix");      // not a place to open again
    // After songs 1 to 10 the list is 10 down to 3; noting song5 again puts it on top and pushes
    // song2 out.
    const std::vector<std::string> expected = {"/music/song5.mix", "/music/song10.mix", "/music/song9.mix",
                                               "/music/song8.mix", "/music/song7.mix",  "/music/song6.mix",
                                               "/music/song4.mix", "/music/song3.mix"};
    EXPECT_EQ(r->mix.RecentMixes, expected);
    Recent next;
    next->start.WindowsDir = r->start.WindowsDir;
    ReadRecentMixes(*next);
    EXPECT_EQ(next->mix.RecentMixes, expected);
    // The empty line, the line ending in a carriage return and the relative path are dropped, and
    // /a.mix is kept once.
    EXPECT_EQ(RecentMixesFromText("\n/x.mix\r\nnot/absolute\n/a.mix\n/a.mix\n/b.mix"),
              (std::vector<std::string>{"/a.mix", "/b.mix"}))
        << "a line with a carriage return names no file of ours";
}

TEST(RecentMixes, SavingAndLoadingPutTheMixOnTopAndTheDiskMenuOpensIt) {
    Recent r;
    PlaceSample(*r, 2, 0, 1);
    r.dialogs.ScriptedFiles.push_back({r.dir + "first", "", "", false});
    SaveMixCommand(*r);
    ClearArrangement(*r);
    r.dialogs.ScriptedFiles.push_back({r.dir + "second", "", "", false});
    SaveMixCommand(*r);
    // Both saves got ".mix" added to the chosen name; loading the first puts it back on top and
    // brings back its event on track 2.
    r.dialogs.ScriptedFiles.push_back({r.dir + "first.mix", "", "", false});
    LoadMixCommand(*r);
    ASSERT_EQ(r->mix.RecentMixes, (std::vector<std::string>{r.dir + "first.mix", r.dir + "second.mix"}));
    ASSERT_EQ(r->arrangement.Tracks[2].Count, 1);

    RemoveFile(r.dir + "first.mix");
    // Entry 6 is first.mix, just removed, and entry 7 is second.mix, which was saved from the
    // cleared arrangement.
    r.dialogs.ScriptedMenu.push_back(MenuPath(7));  // the second recent mix, after the six commands
    ShowDiskMenu(*r, 0, 0);
    const auto& shown = r.dialogs.MenusShown.back().tree;
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[6].Caption.rfind("first.mix", 0), 0u);
    EXPECT_FALSE(shown[6].Enabled) << "a missing mix is greyed";
    EXPECT_TRUE(shown[7].Enabled);
    EXPECT_EQ(r->mix.MixName, "second.mix");
    EXPECT_EQ(r->arrangement.Tracks[2].Count, 0);
    EXPECT_EQ(r->mix.RecentMixes.front(), r.dir + "second.mix");
}

}  // namespace
}  // namespace nubo
