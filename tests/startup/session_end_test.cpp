// The end of the desktop session with the fakes: what runs is ended as a stop ends it and kept,
// the recovery file brings the work back as the mix it belonged to, a signal during the offer
// keeps the file, and a recovery that cannot be written says so and fails the process.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "arrangement/tracks.h"
#include "dispatch/commands.h"
#include "dispatch/shutdown.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "mixfile/recovery.h"
#include "platform/files.h"
#include "platform/session_end.h"
#include "program/objects.h"
#include "program/program.h"
#include "startup/main_loop.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A program on the main screen with a one-bar loop on track 0; config and samples in its folder.
struct Session : test::TestProgram {
    Session() {
        Program& q = *p;
        q.start.SampleDir = dir;
        q.start.WindowsDir = dir + "config/";
        q.start.EngineReady = 1;
        q.start.ActivationComplete = true;
        q.screen.SceneMask = kSceneHaupt | kSceneSound;
        q.library.Samples.Bars[1] = 1;
        q.library.Samples.Source[1] = kSourceMain;
        PlaceSample(q, 0, 0, 1);
        std::filesystem::create_directories(q.start.WindowsDir);
    }
    std::string recovery() const { return p->start.WindowsDir + "recovery.mix"; }
    // The desktop session ends now: the main loop's next pass ends the program.
    void endSession() {
        WatchSessionEnd();
        std::raise(SIGTERM);
        RunMainLoop(*p);
        ResetSessionEnd();
    }
};

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::vector<uint8_t> b;
    ReadWholeFile(path, b);
    return b;
}

TEST(SessionEnd, ATakeRunningWhenTheSessionEndsIsPlacedAndKept) {
    Session s;
    OKlick(*s, B_TRACK1 + 3, 1, 0, 0, 0);
    s->screen.SetState(B_RECORD, 1);
    OKlick(*s, B_RECORD, 1, 0, 0, 0);
    ASSERT_TRUE(s->transport.Recording);
    s->arrangement.Modified = false;  // the take alone is the work to keep
    s.endSession();
    EXPECT_TRUE(s->start.QuitRequested);
    EXPECT_EQ(s->start.ExitStatus, 0);
    ASSERT_TRUE(FileExists(s.recovery())) << "the take was left out of the kept work";

    // Read back elsewhere: the take stands on track 3, from its file in RECSAV.
    Session next;
    next->start.WindowsDir = s->start.WindowsDir;
    ASSERT_TRUE(ReadMix(*next, s.recovery(), next->start.SampleDir));
    const Track& t = next->arrangement.Tracks[3];
    ASSERT_EQ(t.Count, 1);
    EXPECT_EQ(next->library.Samples.FilePath[size_t(t.Events[0].SampleNo)], s.dir + "RECSAV/record001.wav");
}

// The work comes back under the name and in the folder of its mix: the title, the save dialog's
// proposal and the studio results' names follow it as before the session ended.
TEST(SessionEnd, TheRecoveredWorkKeepsItsMixNameAndFolder) {
    Session s;
    const std::string folder = s.dir + "songs/";
    std::filesystem::create_directories(folder);
    s->mix.MixName = "ballad.mix";
    s->start.MixPath = folder + "ballad.mix";
    s->arrangement.Modified = true;
    s.endSession();
    ASSERT_TRUE(FileExists(s.recovery()));

    Session next;
    next->start.WindowsDir = s->start.WindowsDir;
    next.dialogs.ScriptedAnswers = {IdYes};
    OfferRecovery(*next);
    EXPECT_EQ(next->mix.MixName, "ballad.mix");
    EXPECT_EQ(next->start.MixPath, folder + "ballad.mix");
    EXPECT_TRUE(next->arrangement.Modified) << "the work comes back unsaved";
    EXPECT_EQ(next->arrangement.Tracks[0].Count, 1);
    EXPECT_FALSE(FileExists(s.recovery())) << "taken back: the file goes";
    SaveMixCommand(*next);  // cancelled: only the proposal is looked at
    EXPECT_EQ(next.dialogs.StartName, "ballad.mix");
    EXPECT_EQ(next.dialogs.StartFolder, folder);
}

// The name stands behind the format's end marker of a mix without wave files, where readers of
// the format stop: the file before it is the plain mix, and it reads as one.
TEST(SessionEnd, TheRecoveryFileIsAPlainMixWithTheNameBehindItsEnd) {
    Session s;
    s->mix.MixName = "ballad.mix";
    s->start.MixPath = "/somewhere/ballad.mix";
    std::vector<uint8_t> mix = EncodeMix(*s, false);
    std::vector<uint8_t> recovery = EncodeRecovery(*s);
    ASSERT_GT(recovery.size(), mix.size());
    EXPECT_TRUE(std::equal(mix.begin(), mix.end(), recovery.begin()));
    Session reader;
    EXPECT_TRUE(ReadMixBytes(*reader, recovery.data(), recovery.size(), reader->start.SampleDir));
    EXPECT_EQ(reader->arrangement.Tracks[0].Count, 1);

    std::string path, name;
    ASSERT_TRUE(RecoveredMixName(recovery.data(), recovery.size(), path, name));
    EXPECT_EQ(path, "/somewhere/ballad.mix");
    EXPECT_EQ(name, "ballad.mix");
    // A plain mix (an older program's recovery) or a damaged name block carries no name.
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    const std::pair<const char*, Damage> kCases[] = {
        {"a plain mix", [&](std::vector<uint8_t>& b) { b.resize(mix.size()); }},
        {"a byte missing from the block", [&](std::vector<uint8_t>& b) { b.erase(b.begin() + long(mix.size())); }},
        {"a length beyond the file", [&](std::vector<uint8_t>& b) { b[b.size() - 9] = 0x7F; }},
        {"the tag cut", [&](std::vector<uint8_t>& b) { b.pop_back(); }},
    };
    for (const auto& [what, damage] : kCases) {
        std::vector<uint8_t> b = recovery;
        damage(b);
        EXPECT_FALSE(RecoveredMixName(b.data(), b.size(), path, name)) << what;
    }
}

TEST(SessionEnd, ARecoveryOfAnOlderProgramComesBackWithoutAName) {
    Session s;
    ASSERT_TRUE(WriteMix(*s, s.recovery(), false));
    s->mix.MixName = "old.mix";
    s.dialogs.ScriptedAnswers = {IdYes};
    OfferRecovery(*s);
    EXPECT_TRUE(s->mix.MixName.empty());
    EXPECT_TRUE(s->arrangement.Modified);
}

// A session that ends while the offer waits answered nothing: yes or no, the file stays as it was
// and the open mix is not touched.
TEST(SessionEnd, TheOfferAnsweredByTheEndOfTheSessionKeepsTheFile) {
    for (int answer : {IdNo, IdYes}) {
        Session s;
        s->arrangement.Modified = true;
        ASSERT_TRUE(WriteMix(*s, s.recovery(), false));
        const std::vector<uint8_t> before = bytesOf(s.recovery());
        ClearArrangement(*s);
        s->arrangement.Modified = false;
        s.dialogs.ScriptedAnswers = {answer};
        WatchSessionEnd();
        std::raise(SIGTERM);
        OfferRecovery(*s);
        ResetSessionEnd();
        EXPECT_TRUE(bytesOf(s.recovery()) == before) << "the recovery file changed; answer " << answer;
        EXPECT_EQ(s->arrangement.Tracks[0].Count, 0) << "answer " << answer;
        EXPECT_FALSE(s->arrangement.Modified) << "answer " << answer;
    }
}

// The config disk is full or the name is taken by a folder: the process says so and fails.
TEST(SessionEnd, ARecoveryThatCannotBeWrittenIsReportedAndFailsTheProcess) {
    struct Case { const char* what; bool folder; const char* reason; };
    const Case kCases[] = {{"a full disk", false, "No space left on device"},
                           {"a folder in its place", true, "recovery.mix"}};
    for (const Case& c : kCases) {
        Session s;
        s->arrangement.Modified = true;
        if (c.folder) std::filesystem::create_directories(s.recovery());
        else AtomicFile::FailStepForTest("write", ENOSPC);
        testing::internal::CaptureStderr();
        s.endSession();
        std::string said = testing::internal::GetCapturedStderr();
        AtomicFile::FailStepForTest("", 0);
        EXPECT_TRUE(s->start.QuitRequested) << c.what;
        EXPECT_EQ(s->start.ExitStatus, 1) << c.what;
        EXPECT_NE(said.find("could not be kept"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        EXPECT_FALSE(FileExists(s.recovery())) << c.what;
    }
}

}  // namespace
}  // namespace nubo
