// Entering sound files as user samples: slots reused by path, moved files found again, the bar
// count, and the messages for a file that is missing, not a sound, or has no slot left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "dispatch/input.h"
#include "engine/audio/engine.h"
#include "engine/engine_fixture.h"
#include "engine/ui/dialogs.h"
#include "dispatch/wave_import.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/scripted_platform.h"
#include "program/library_state.h"
#include "library/user_samples.h"
#include "support/fakes.h"

namespace nubo {
namespace {

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The fake engine measures a file as its size less a 44-byte header.
std::string wave(const std::string& path, int64_t bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFile(path, std::string(size_t(44 + bytes), 'w'));
    return path;
}

TEST(UserSamples, BarsFromTheLengthWithTwoThousandBytesOfSlack) {
    test::TestProgram t;
    Program& p = *t;
    p.start.LayoutDivisor = 25;  // 40 pixels a bar
    struct Case {
        int64_t bytes;
        int bars;
    } cases[] = {{2000 + 302400, 2}, {2000 + 302399, 1}, {302400, 1}, {100, 1}, {2000 + 3 * 302400, 4}};
    int i = 0;
    for (const Case& c : cases) {
        int n = RegisterUserSample(p, wave(t.dir + "w" + std::to_string(i++) + ".wav", c.bytes), "x", "", 0, 10);
        ASSERT_GE(n, 10200) << c.bytes;
        EXPECT_EQ(p.library.Samples.Bars[size_t(n)], c.bars) << c.bytes;
        EXPECT_EQ(p.library.Samples.PixelWidth[size_t(n)], c.bars * 40) << c.bytes;
    }
}

// An MP3 runs past its bars by the coder's padding (without a gapless tag 911 frames for a 2-bar
// loop, and mpg123 pads further): within a sixteenth of a bar that is no bar of its own. A wave
// keeps the 2000 bytes of slack.
TEST(UserSamples, AnMp3LoopIsItsBarsWithTheCodersPadding) {
    struct Case { int64_t bytes; bool padded; int bars; };
    const Case cases[] = {
        {4 * (151200 + 911), true, 2},  {4 * (151200 + 911), false, 3}, {4 * (151200 + 4724), true, 2},
        {4 * (151200 + 4725), true, 3}, {4 * (151200 - 241), true, 2},  {2000 + 302400, false, 2},
        {2000 + 302399, false, 1},      {100, true, 1},                  {int64_t(1) << 40, true, 999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserSampleBars(c.bytes, c.padded), c.bars) << c.bytes << (c.padded ? " padded" : "");

    // Entered as the import enters them, through the real engine: both are 2 bars.
    test::TestProgram t;
    Engine engine("");
    Program p(t.platform, engine, t.gfx, t.dialogs);
    for (bool tagged : {true, false}) {
        std::string path = t.dir + (tagged ? "tagged.mp3" : "untagged.mp3");
        ASSERT_TRUE(test::WriteMp3(path, test::ClickLoop(), tagged));
        int n = RegisterUserSample(p, path, "loop", "", 0, 10);
        ASSERT_GE(n, 10200) << path;
        EXPECT_EQ(p.library.Samples.Bars[size_t(n)], 2) << path;
    }
}

TEST(UserSamples, TheSameFileKeepsItsSlotAndNamesAndAMovedOneIsFound) {
    test::TestProgram t;
    Program& p = *t;
    SampleTable& st = p.library.Samples;
    std::string a = wave(t.dir + "one/a.wav", 302400);
    int n = RegisterUserSample(p, a, "a.wav", t.dir + "one/", 0, 10);
    ASSERT_GE(n, 10200);
    st.Name[size_t(n)] = "Renamed";
    EXPECT_EQ(RegisterUserSample(p, a, "a.wav", "", 0, 10), n);  // imported twice: one slot
    EXPECT_EQ(st.Name[size_t(n)], "Renamed");

    // b.wav is named in another folder but lies beside the file last entered.
    std::string b = wave(t.dir + "one/b.wav", 302400);
    int m = RegisterUserSample(p, t.dir + "gone/b.wav", "b", "", 0, 10);
    ASSERT_GE(m, 10200);
    EXPECT_EQ(st.FilePath[size_t(m)], b);
    EXPECT_TRUE(p.dialogs.Shown.empty());

    // A missing file of the same names as an entered one plays that one's file.
    int k = RegisterUserSample(p, t.dir + "nowhere/x.wav", "Renamed", t.dir + "one/", 0, 10);
    EXPECT_EQ(k, n);
    // But an existing file of the same names keeps its own sound.
    std::string c = wave(t.dir + "two/c.wav", 302400);
    int j = RegisterUserSample(p, c, "Renamed", t.dir + "one/", 0, 10);
    EXPECT_NE(j, n);
    EXPECT_EQ(st.FilePath[size_t(j)], c);
}

TEST(UserSamples, AMissingFileAsksAndCanBeLocated) {
    test::TestProgram t;
    Program& p = *t;
    p.start.Texts[140] = "The wave file";
    std::string missing = t.dir + "lost/take.wav";
    p.dialogs.ScriptedAnswers.push_back(IdCancel);
    EXPECT_EQ(RegisterUserSample(p, missing, "take", "", 0, 10), -1);
    ASSERT_EQ(p.dialogs.Shown.size(), 1u);
    EXPECT_NE(p.dialogs.Shown[0].text.find("[" + upper(missing) + "]"), std::string::npos);
    p.dialogs.ScriptedAnswers.push_back(IdNo);
    EXPECT_EQ(RegisterUserSample(p, missing, "take", "", 0, 10), 0);

    std::string found = wave(t.dir + "found/take.wav", 302400);
    p.dialogs.ScriptedAnswers.push_back(IdYes);
    p.dialogs.ScriptedFiles.push_back({found, "", "", false});
    int n = RegisterUserSample(p, missing, "take", "", 0, 10);
    ASSERT_GE(n, 10200);
    EXPECT_EQ(p.library.Samples.FilePath[size_t(n)], found);
    EXPECT_EQ(p.library.LastUserDirectory, t.dir + "found/");
}

TEST(UserSamples, NoSoundAndNoSlotLeaveTheTableAsItWas) {
    test::TestProgram t;
    Program& p = *t;
    SampleTable& st = p.library.Samples;
    std::string tiny = wave(t.dir + "tiny.wav", 5);
    p.dialogs.ScriptedAnswers.push_back(IdOk);
    EXPECT_EQ(RegisterUserSample(p, tiny, "tiny", "", 0, 10), 0);
    p.dialogs.ScriptedAnswers.push_back(IdCancel);
    EXPECT_EQ(RegisterUserSample(p, tiny, "tiny", "", 0, 10), -1);
    for (int n = 10200; n <= 12999; ++n) EXPECT_EQ(st.Source[size_t(n)], 0);

    for (int n = 10200; n <= 12999; ++n) {
        st.Source[size_t(n)] = kSourceFile;
        st.FilePath[size_t(n)] = "/somewhere/" + std::to_string(n) + ".wav";
    }
    size_t shown = p.dialogs.Shown.size();
    EXPECT_EQ(RegisterUserSample(p, wave(t.dir + "new.wav", 302400), "new", "", 0, 10), 0);
    ASSERT_EQ(p.dialogs.Shown.size(), shown + 1);  // says why
    EXPECT_EQ(st.FilePath[12999], "/somewhere/12999.wav");
}

TEST(WaveImport, SeveralFilesFromTheDialogBecomeSamplesOfGroupTen) {
    test::TestProgram t;
    Program& p = *t;
    SampleTable& st = p.library.Samples;
    std::string dir = t.dir + "loops/";
    wave(dir + "kick.wav", 302400);
    wave(dir + "bass line.flac", 2 * 302400);
    p.dialogs.ScriptedFiles.push_back({dir + "\"kick.wav\"bass line.flac", "", "", false});
    WaveImportCommand(p);
    int kick = 0, bass = 0;
    for (int n = 10200; n <= 12999; ++n) {
        if (st.Name[size_t(n)] == "kick.wav") kick = n;
        if (st.Name[size_t(n)] == "bass line.flac") bass = n;
    }
    ASSERT_TRUE(kick && bass);
    EXPECT_EQ(st.Name2[size_t(kick)], dir);
    EXPECT_EQ(st.SoundGroup[size_t(bass)], 10);
    EXPECT_EQ(st.Bars[size_t(bass)], 2);
    EXPECT_EQ(p.library.LastImportDirectory, dir);
    // Both are in the browser's list of group 10 (block 10).
    const Library& lib = p.library;
    std::vector<int> listed(lib.ImportOrder.begin() + lib.GroupListEnd[9] + 1,
                            lib.ImportOrder.begin() + lib.GroupListEnd[10] + 1);
    EXPECT_NE(std::find(listed.begin(), listed.end(), kick), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), bass), listed.end());

    // One file, then a cancelled dialog: nothing more.
    wave(dir + "snare.wav", 302400);
    p.dialogs.ScriptedFiles.push_back({dir + "snare.wav", "", "", false});
    WaveImportCommand(p);
    p.dialogs.ScriptedFiles.push_back({"", "", "", false});
    WaveImportCommand(p);
    int count = 0;
    for (int n = 10200; n <= 12999; ++n) count += st.Source[size_t(n)] == kSourceFile;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(p.dialogs.StartFolder, dir);
}

TEST(DesktopDrop, ASoundBecomesASampleAMixLoadsAFolderIsSkipped) {
    test::TestProgram t;
    Program& p = *t;
    p.start.ActivationComplete = true;
    p.screen.SceneMask = kSceneHaupt;
    SampleTable& st = p.library.Samples;
    auto users = [&] {
        int count = 0;
        for (int n = 10200; n <= 12999; ++n) count += st.Source[size_t(n)] == kSourceFile;
        return count;
    };
    // The scripted platform reads drops as the desktop sends them.
    std::deque<InputEvent> script = ScriptedPlatform::Parse("drop:" + t.dir + "pad.ogg");
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].kind, InputEvent::FileDropped);

    wave(t.dir + "pad.ogg", 302400);
    DispatchEvent(p, script[0]);
    EXPECT_EQ(users(), 1);
    DropFromDesktop(p, t.dir);  // a folder: named in a message, nothing else
    EXPECT_EQ(users(), 1);
    ASSERT_EQ(p.dialogs.Shown.size(), 1u);
    EXPECT_NE(p.dialogs.Shown[0].text.find(t.dir), std::string::npos);
    p.dialogs.Shown.clear();

    // A mix: the unsaved-changes question first; No keeps the open mix.
    std::string mix = t.dir + "song.MIX";
    ASSERT_TRUE(WriteMix(p, mix, false));
    p.arrangement.Modified = true;
    p.dialogs.ScriptedAnswers.push_back(IdNo);
    DropFromDesktop(p, mix);
    EXPECT_NE(p.start.MixPath, mix);
    p.arrangement.Modified = false;
    DropFromDesktop(p, mix);
    EXPECT_EQ(p.start.MixPath, mix);

    // Not on the main screen (a studio is open): nothing happens.
    p.screen.SceneMask = kSceneEffect;
    wave(t.dir + "hit.wav", 302400);
    DropFromDesktop(p, t.dir + "hit.wav");
    EXPECT_EQ(users(), 1);
}

}  // namespace
}  // namespace nubo
