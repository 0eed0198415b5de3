// Recording the hyper generator with B_HRECORD: the two phases, what ends a take, and what is
// entered (or not) in the library.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dispatch/follow_ups.h"
#include "dispatch/commands.h"
#include "dispatch/input.h"
#include "platform/files.h"
#include "platform/vkeys.h"
#include "dispatch/pointer_aids.h"
#include "program/objects.h"
#include "studios/effects.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A program on the matrix scene with pattern 1 and chain 1 lit and samples under zeb/. The fake
// engine reports 302400 bytes written for each take.
struct Take : test::TestProgram {
    Take() {
        Program& q = *p;
        q.screen.SceneMask = kSceneMatrix;
        q.screen.HighestObject = 800;
        q.screen.SetState(B_PAT1, 1);
        q.screen.SetState(B_CHAIN1, 1);
        q.start.ActivationComplete = true;
        q.start.SampleDir = dir + "zeb/";
        q.start.RootDir = dir;
        q.start.EngineTempFile14 = dir + "tmp/eng14.tmp";
        std::filesystem::create_directories(dir + "zeb");
        engine.resultBytes = 302400;  // the engine writes one bar into the take's file
    }
    // The file the first take must go to; a second take goes to hyper002.wav.
    std::string Path() const { return dir + "zeb/HYPERSAV/hyper001.wav"; }
    void Start() {
        p->screen.SetState(B_HRECORD, 1);
        OKlick(*p, B_HRECORD, 1, 0, 0, 0);
    }
    // Counts exact matches of the whole call string, not prefixes.
    int Count(const std::string& call) const {
        return int(std::count(engine.calls.begin(), engine.calls.end(), call));
    }
    // Searches user sample numbers 10200 to 12999 for a file sample whose path is the take's file.
    int Entered() const {  // the user sample made of the take, 0 when none
        const SampleTable& st = p->library.Samples;
        for (int n = 10200; n <= 12999; ++n)
            if (st.Source[size_t(n)] == kSourceFile && st.FilePath[size_t(n)] == Path()) return n;
        return 0;
    }
};

TEST(HyperRecording, StartsWritingTheVoiceAndRestartsTheSequence) {
    Take t;
    t.Start();
    EXPECT_EQ(HyperRecordingPhase(*t), 1);
    // IndexOf gives npos for a missing call. The asserts require the order ADSoff, ArmVoiceTake,
    // WriteVoiceTo the take's path, then RWaveLaden(,123,0,0) restarting the sequence.
    size_t on = t.engine.IndexOf("ArmVoiceTake"), file = t.engine.IndexOf("WriteVoiceTo(" + t.Path() + ")"),
           restart = t.engine.IndexOf("RWaveLaden(,123,0,0)");
    ASSERT_NE(on, std::string::npos);
    EXPECT_LT(t.engine.IndexOf("ADSoff"), on) << "all playback stopped first";
    ASSERT_NE(file, std::string::npos);
    EXPECT_LT(on, file);
    ASSERT_NE(restart, std::string::npos) << "the sequence starts over";
    EXPECT_LT(file, restart);
}

TEST(HyperRecording, EndsByAnyButTheArrowKeysAndEntersTheTake) {
    struct Case { const char* how; std::function<void(Take&)> end; };
    // Each ending runs on a fresh take.
    const Case cases[] = {
        {"the record button again", [](Take& t) { OKlick(*t, B_HRECORD, 1, 0, 0, 0); }},
        {"a key", [](Take& t) { Form_KeyDown(*t, 'A', 0); }},
        {"the scene's stop button", [](Take& t) { OKlick(*t, B_HSTOP, 1, 0, 0, 0); }},
        {"the scene's close button", [](Take& t) { OKlick(*t, B_HYPCLOSE, 1, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        Take t;
        t.Start();
        // The arrow keys are pressed first and must leave the take in phase 1.
        Form_KeyDown(*t, vk::Right, 0);
        Form_KeyDown(*t, vk::Left, 0);
        EXPECT_EQ(HyperRecordingPhase(*t), 1) << "the arrows step through the sounds: " << c.how;
        // The ending must send EndVoiceTake once and enter the take as group 11, named hyper001,
        // with its path plus -1[hyper] as second name. It must also switch to the main scene with
        // the browser on group index 10.
        c.end(t);
        EXPECT_EQ(HyperRecordingPhase(*t), 0) << c.how;
        EXPECT_EQ(t.Count("EndVoiceTake"), 1) << c.how;
        int n = t.Entered();
        ASSERT_GT(n, 0) << c.how;
        const SampleTable& st = t->library.Samples;
        EXPECT_EQ(st.SoundGroup[size_t(n)], 11) << c.how;
        EXPECT_EQ(st.Name[size_t(n)], "hyper001") << c.how;
        EXPECT_EQ(st.Name2[size_t(n)], t.Path() + "-1[hyper]") << c.how;
        EXPECT_EQ(t->screen.GroupButton, G_GROUP11) << "the browser shows the take's group: " << c.how;
        EXPECT_EQ(t->library.BrowserGroup, 10) << c.how;
        EXPECT_TRUE(t->screen.SceneMask & kSceneHaupt) << c.how;
        EXPECT_FALSE(t->screen.SceneMask & kSceneMatrix) << c.how;
    }
}

// The takes' group sits in the second row of group buttons, which answer clicks like the first.
TEST(HyperRecording, TheTakesGroupStaysShownAndCanBeChosenAgain) {
    Take t;
    t.Start();
    OKlick(*t, B_HRECORD, 1, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // Three blink steps of 700 ms each must not move the browser away from group 11.
        t.platform.clock.now += 700;
        SoundGroupBlinkCommand(*t);  // the blink brings back the last first-row group when none is lit
    }
    EXPECT_EQ(t->screen.GroupButton, G_GROUP11);
    EXPECT_EQ(t->library.BrowserGroup, 10);
    // Choosing group 1 unlights group 11. Choosing 11 again brings back browser group 10 and
    // unlights group 1.
    OKlick(*t, G_GROUP1, 1, 0, 0, 0);
    EXPECT_EQ(t->screen.State(G_GROUP11), 0);
    OKlick(*t, G_GROUP11, 1, 0, 0, 0);
    EXPECT_EQ(t->library.BrowserGroup, 10);
    EXPECT_EQ(t->screen.State(G_GROUP1), 0);
}

TEST(HyperRecording, ATakeThatCouldNotBeWrittenEntersNothing) {
    Take t;
    // With no bytes written, phase returns to 0, nothing is entered, and exactly one dialog is
    // shown whose text holds the path.
    t.engine.resultBytes = 0;  // the engine wrote no file (a full disk, say)
    t.Start();
    OKlick(*t, B_HRECORD, 1, 0, 0, 0);
    EXPECT_EQ(HyperRecordingPhase(*t), 0);
    EXPECT_EQ(t.Entered(), 0);
    ASSERT_EQ(t.dialogs.Shown.size(), 1u) << "the user is told, never asked to find the file";
    EXPECT_NE(t.dialogs.Shown[0].text.find(t.Path()), std::string::npos);
}

TEST(HyperRecording, ASecondTakeGetsTheNextName) {
    Take t;
    t.Start();
    OKlick(*t, B_HRECORD, 1, 0, 0, 0);
    // The first take ended on the main scene, so the matrix scene is set again before the second
    // Start.
    t->screen.SceneMask = kSceneMatrix;
    t.Start();
    EXPECT_TRUE(t.engine.Called("WriteVoiceTo(" + t.dir + "zeb/HYPERSAV/hyper002.wav)"));
}

}  // namespace
}  // namespace nubo
