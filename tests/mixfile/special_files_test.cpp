// What is not a regular file where the user chose a file: a FIFO or a device is written to as a
// stream and stays what it is, a folder is refused with a message, nothing is read from any of
// them; a mix that cannot be read is named in its message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "arrangement/tracks.h"
#include "dispatch/input.h"
#include "library/archives.h"
#include "mixfile/dialog_folders.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "startup/recording_settings.h"
#include "support/fakes.h"
#include "support/kill_harness.h"
#include "support/special_files.h"

namespace nubo {
namespace {

struct Fixture : test::TestProgram {
    Fixture() {
        for (int n = 1; n < 10; ++n) {
            p->library.Samples.Source[size_t(n)] = kSourceMain;
            p->library.Samples.Bars[size_t(n)] = 2;
        }
        p->start.TempDir = dir + "tmp/";
        p->start.SampleDir = dir;
        p->start.Texts[56] = "Saving failed";
        PlaceSample(*p, 0, 0, 1);
        PlaceSample(*p, 3, 512, 2);
    }
    std::string Encoded() {
        std::vector<uint8_t> b = EncodeMix(*p, false);
        return std::string(b.begin(), b.end());
    }
};

// Saved from the window onto a FIFO some program reads, and onto a device node: the mix goes
// through whole, no ".mix" is added to the name chosen, the node stays a node and nothing is left
// beside it. A folder chosen as the file is refused with the save's message.
TEST(SaveMixCommand, StreamsAMixIntoAFifoOrADeviceAndRefusesAFolder) {
    {
        Fixture f;
        ASSERT_TRUE(test::MakeFifo(f.dir + "pipe"));
        const std::string expected = f.Encoded();
        test::FifoReader reader(f.dir + "pipe");
        f.dialogs.ScriptedFiles.push_back({f.dir + "pipe", "", "", false});
        SaveMixCommand(*f);
        EXPECT_EQ(reader.Wait(), expected);
        EXPECT_EQ(test::KindOf(f.dir + "pipe"), mode_t(S_IFIFO));
        EXPECT_FALSE(std::filesystem::exists(f.dir + "pipe.mix"));
        EXPECT_TRUE(f.dialogs.Shown.empty());
        EXPECT_FALSE(f->arrangement.Modified);
        EXPECT_TRUE(test::Temporaries(f.dir).empty());
    }
    {
        Fixture f;
        if (test::MakeNullDevice(f.dir + "null")) {
            f.dialogs.ScriptedFiles.push_back({f.dir + "null", "", "", false});
            SaveMixCommand(*f);
            EXPECT_EQ(test::KindOf(f.dir + "null"), mode_t(S_IFCHR));
            EXPECT_TRUE(f.dialogs.Shown.empty());
            EXPECT_TRUE(test::Temporaries(f.dir).empty());
        } else {
            std::printf("(no device node may be made here; the character device is not checked)\n");
        }
    }
    {
        Fixture f;
        std::filesystem::create_directories(f.dir + "songs.mix");
        f.dialogs.ScriptedFiles.push_back({f.dir + "songs.mix", "", "", false});
        SaveMixCommand(*f);
        ASSERT_EQ(f.dialogs.Shown.size(), 1u);
        EXPECT_EQ(f.dialogs.Shown[0].title, "Saving failed");
        EXPECT_NE(f.dialogs.Shown[0].text.find(f.dir + "songs.mix"), std::string::npos);
        EXPECT_EQ(test::KindOf(f.dir + "songs.mix"), mode_t(S_IFDIR));
        EXPECT_TRUE(std::filesystem::is_empty(f.dir + "songs.mix"));
        EXPECT_TRUE(f->arrangement.Modified);
    }
}

// "-" is standard output, for a mix as for a wave.
TEST(WriteMix, ADashIsStandardOutput) {
    Fixture f;
    const std::string expected = f.Encoded();
    std::fflush(stdout);
    int saved = ::dup(STDOUT_FILENO);
    int out = ::open((f.dir + "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    bool wrote = WriteMix(*f, "-", false);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(out);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(test::Contents(f.dir + "stdout"), expected);
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// The save asks its folder whether it may write with the save's own temporary, so that nothing
// but the mix appears beside it, and a file of the user's is never taken for a probe.
TEST(SaveMixCommand, LeavesNothingButTheMixBesideIt) {
    Fixture f;
    std::filesystem::create_directories(f.dir + "songs");
    test::WriteFile(f.dir + "songs/.nubo-write-test", "a file of the user's");
    f.dialogs.ScriptedFiles.push_back({f.dir + "songs/night", "", "", false});
    SaveMixCommand(*f);
    EXPECT_EQ(test::Contents(f.dir + "songs/night.mix"), f.Encoded());
    EXPECT_EQ(test::Contents(f.dir + "songs/.nubo-write-test"), "a file of the user's");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir + "songs"), {}), 2);
}

// A mix that cannot be read is named in the message; a FIFO, a folder or a device chosen as a mix
// is said to be what it is and never opened.
TEST(LoadMixCommand, AMixThatCannotBeReadIsNamed) {
    Fixture made;
    const std::string dir = made.dir;
    test::WriteFile(dir + "notes.mix", "These are my notes about the song.\n");
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.mix"));
    std::filesystem::create_directories(dir + "folder.mix");
    const bool device = test::MakeNullDevice(dir + "null.mix");
    struct Case { const char* name; const char* says; };
    std::vector<Case> cases = {{"notes.mix", ""}, {"pipe.mix", "a FIFO (named pipe)"}, {"folder.mix", "a folder"}};
    if (device) cases.push_back({"null.mix", "a character device"});
    for (const Case& c : cases) {
        std::string problem = test::RunsToItsEnd(20, [&] {
            Fixture f;
            const std::vector<uint8_t> before = EncodeMix(*f, false);
            f->arrangement.Modified = false;
            f.dialogs.ScriptedFiles.push_back({dir + c.name, "", "", false});
            LoadMixCommand(*f);
            if (f.dialogs.Shown.size() != 1 || EncodeMix(*f, false) != before) return false;
            const std::string& text = f.dialogs.Shown[0].text;
            return text.find(dir + c.name) != std::string::npos && text.find(c.says) != std::string::npos;
        });
        EXPECT_EQ(problem, "") << c.name;
    }
}

// A folder, a FIFO or a device dropped on the window is named in a message and left alone.
TEST(DesktopDrop, WhatIsNoFileIsNamedAndLeftAlone) {
    Fixture made;
    const std::string dir = made.dir;
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.wav"));
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.mix"));
    std::filesystem::create_directories(dir + "loops");
    struct Case { std::string name, says; };
    std::vector<Case> cases = {{"pipe.wav", "a FIFO (named pipe)"}, {"pipe.mix", "a FIFO (named pipe)"},
                               {"loops", "a folder"}};
    if (test::MakeNullDevice(dir + "null.wav")) cases.push_back({"null.wav", "a character device"});
    for (const Case& c : cases) {
        std::string problem = test::RunsToItsEnd(20, [&] {
            Fixture f;
            f->start.ActivationComplete = true;
            f->screen.SceneMask = kSceneHaupt;
            const std::vector<uint8_t> before = EncodeMix(*f, false);
            DropFromDesktop(*f, dir + c.name);
            int users = 0;
            for (int n = 10200; n <= 12999; ++n) users += f->library.Samples.Source[size_t(n)] == kSourceFile;
            return f.dialogs.Shown.size() == 1 && f.dialogs.Shown[0].text.find(dir + c.name) != std::string::npos &&
                   f.dialogs.Shown[0].text.find(c.says) != std::string::npos && users == 0 &&
                   EncodeMix(*f, false) == before;
        });
        EXPECT_EQ(problem, "") << c.name;
    }
}

// A FIFO named as an extra archive in the library file, or in the config folder's place of the
// records read at start, is passed over: nothing waits for a writer that never comes.
TEST(SpecialFiles, AFifoWhereTheStartReadsHangsNothing) {
    Fixture made;
    const std::string dir = made.dir;
    for (const char* name : {"extra20", "recording", "folders", "l_demo20.inf"}) ASSERT_TRUE(test::MakeFifo(dir + name));
    std::string problem = test::RunsToItsEnd(20, [&] {
        Fixture f;
        f->start.WindowsDir = dir;
        f->library.ExtraArchivePath[0] = dir + "extra20";
        OpenArchives(*f, dir + "l_demo20", "");
        MixState m;
        ReadDialogFolders(m, dir + "folders");
        ReadRecordOffsetMs(dir + "recording");
        return !f->library.Archives.Files[size_t(kExtraArchive1)].IsOpen();
    });
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace nubo
