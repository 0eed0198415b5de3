/*
 * Drives the main loop and the quit and shutdown paths against the fakes in TestProgram.
 * MainLoopStep does one pass, RunMainLoop repeats passes until a quit request and waits PassWait
 * milliseconds between them, DispatchEvent routes input, and Schluss shuts the engine down and
 * deletes temporary files. Dialog answers are scripted ahead, and the platform's onWait hook
 * observes or injects events between passes. EngineReady and ActivationComplete decide how much
 * runs, so most tests set them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "dispatch/input.h"
#include "dispatch/shutdown.h"
#include "platform/session_end.h"
#include "platform/vkeys.h"
#include "program/program.h"
#include "startup/main_loop.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Builds a key-down event; shift carries modifier flags such as kAlt, zero meaning none.
InputEvent Key(int key, int shift = 0) {
    InputEvent e;
    e.kind = InputEvent::KeyDown;
    e.key = key;
    e.shift = shift;
    return e;
}

// With EngineReady left at zero the recorder status is not read, so recording goes on and no
// message appears.
TEST(MainLoop, EngineNotReadyMeansEventsOnly) {
    test::TestProgram t;
    t->transport.Recording = true;
    t.engine.recStatus = 0x10;
    MainLoopStep(*t);
    EXPECT_TRUE(t.dialogs.Shown.empty());
    EXPECT_TRUE(t->transport.Recording);
}

// A second step with the same status shows nothing more; both Recording and Playing end up false.
TEST(MainLoop, RecorderOverflowStopsEverythingAndTellsOnce) {
    test::TestProgram t;
    t->start.EngineReady = 1;
    t->start.Texts[M_REC_CUT] = "cut short";
    t->transport.Recording = true;
    t->transport.Playing = true;
    t.engine.recStatus = 0x10;
    MainLoopStep(*t);
    MainLoopStep(*t);
    ASSERT_EQ(t.dialogs.Shown.size(), 1u);
    EXPECT_EQ(t.dialogs.Shown[0].text, "cut short");
    EXPECT_FALSE(t->transport.Recording);
    EXPECT_FALSE(t->transport.Playing);
}

// The scripted yes ends the loop, and the shutdown that follows sets EngineReady back to zero.
TEST(MainLoop, QuitFromAKeyEndsTheLoopBeforeTheNextStep) {
    test::TestProgram t;
    t->start.EngineReady = 1;
    t->start.ActivationComplete = true;
    t.dialogs.ScriptedAnswers = {IdYes};
    t.platform.events.push_back(Key(vk::Escape));
    RunMainLoop(*t);  // returns: the quit question was answered yes
    EXPECT_TRUE(t->start.QuitRequested);
    EXPECT_EQ(t->start.EngineReady, 0);
    ASSERT_EQ(t.dialogs.Shown.size(), 1u);
    EXPECT_EQ(t.dialogs.Shown[0].buttons, MsgButtons::YesNo);
}

// The wait cursor is still shown on pass 199 and gone on pass 200, where a Close event ends the
// loop after exactly 200 waits.
TEST(MainLoop, WaitCursorStaysForTheFirst199Passes) {
    test::TestProgram t;
    t->start.ActivationComplete = true;
    t.dialogs.ScriptedAnswers = {IdYes};
    int passes = 0;
    t.platform.onWait = [&] {
        ++passes;
        if (passes == 199) {
            EXPECT_EQ(t.platform.cursor, CursorKind::Wait);
        }
        if (passes == 200) {
            EXPECT_EQ(t.platform.cursor, CursorKind::Default);
            InputEvent close;
            close.kind = InputEvent::Close;
            t.platform.events.push_back(close);
        }
    };
    RunMainLoop(*t);
    EXPECT_EQ(passes, 200);
    EXPECT_TRUE(t->start.QuitRequested);
}

// Idle waits fill the rest of a 20 ms step: 3 ms since the last step gives 20 - 3 = 17, none gives
// 20, and 40 ms past falls back to 5.
TEST(MainLoop, WaitsLongerForTheNextEventTheLessThereIsToDraw) {
    struct Case { bool playing; bool fading; uint32_t sinceStep; uint32_t wait; };
    const Case kCases[] = {
        {true, false, 3, 5},    // meters and the play cursor
        {true, true, 3, 5},
        {false, true, 3, 16},   // a fade: a step per 60 Hz frame
        {false, false, 3, 17},  // idle: up to the next timer step
        {false, false, 0, 20},
        {false, false, 40, 5},  // no timer steps (setup mode): as always
    };
    for (const Case& c : kCases) {
        test::TestProgram t;
        t->start.EngineReady = 1;
        t->transport.Playing = c.playing;
        if (c.fading) t->screen.FadeQueue.push_back(G_GROUP1);
        t->transport.LastStepTime = t.platform.clock.now - c.sinceStep;
        EXPECT_EQ(PassWait(*t), c.wait) << "playing " << c.playing << ", fading " << c.fading << ", " << c.sinceStep;
    }
    // The loop asks for it.
    test::TestProgram t;
    t->start.EngineReady = 1;
    t->start.ActivationComplete = true;
    t.dialogs.ScriptedAnswers = {IdYes};
    int passes = 0;
    std::vector<uint32_t> waits;
    t.platform.onWait = [&] {
        waits.push_back(t.platform.lastWait);
        if (++passes == 10) {
            InputEvent close;
            close.kind = InputEvent::Close;
            t.platform.events.push_back(close);
        }
    };
    RunMainLoop(*t);
    ASSERT_FALSE(waits.empty());
    EXPECT_GT(*std::max_element(waits.begin(), waits.end()), 5u);
}

// The message joins M_QUIT and M_QUIT_QUESTION with two carriage returns; answering No keeps the
// program running.
TEST(Quit, AltF4AsksAndNoGoesBack) {
    test::TestProgram t;
    t->start.ActivationComplete = true;
    t->start.Texts[M_QUIT] = "Unsaved changes are lost.";
    t->start.Texts[M_QUIT_QUESTION] = "Quit?";
    t->arrangement.Modified = true;
    t.dialogs.ScriptedAnswers = {IdNo};
    DispatchEvent(*t, Key(vk::F4, kAlt));
    ASSERT_EQ(t.dialogs.Shown.size(), 1u);
    EXPECT_EQ(t.dialogs.Shown[0].text, "Unsaved changes are lost.\r\rQuit?");
    EXPECT_EQ(t.dialogs.Shown[0].title, "Nubo");
    EXPECT_FALSE(t->start.QuitRequested);
    DispatchEvent(*t, Key(vk::F4));  // F4 alone does nothing
    EXPECT_EQ(t.dialogs.Shown.size(), 1u);
}

// When the question comes from a button and is answered No, B_QUIT2 goes back from 1 to 0.
TEST(Quit, NoFromAButtonSetsItBack) {
    test::TestProgram t;
    t->screen.SetState(B_QUIT2, 1);
    t.dialogs.ScriptedAnswers = {IdNo};
    EndeMeldung(*t, 69);
    EXPECT_EQ(t->screen.Objects[B_QUIT2].State, 0);
}

// Clearing the call log leaves only the shutdown's calls, of which AStop, ADSoff, AExit and AEnd
// must come in that order. The written files must still disappear although EngineTempFile1 was
// never created.
TEST(Shutdown, RunsTheEngineCallsInOrderAndRemovesTemporaryFiles) {
    test::TestProgram t;
    Startup& s = t->start;
    s.EngineReady = 1;
    s.TempDir = t.dir + "tmp/";
    s.EngineTempFile0 = t.engine.AGetString(EngineFile::Take);
    s.EngineTempFile1 = t.engine.AGetString(EngineFile::Spare);
    s.EngineTempFile14 = "";
    s.EngineTempFile2 = t.engine.AGetString(EngineFile::Metronome);
    for (auto* f : {&s.EngineTempFile0, &s.EngineTempFile2}) test::WriteFile(*f, "x");
    test::WriteFile(s.TempDir + "NBUNDO.TMP", "undo");
    test::WriteFile(s.TempDir + "seltemp", "clipboard");
    t.engine.calls.clear();
    Schluss(*t);
    std::vector<std::string> want = {"AStop", "ADSoff", "AExit", "AEnd"};
    std::vector<std::string> got;
    for (auto& c : t.engine.calls)
        if (std::find(want.begin(), want.end(), c) != want.end()) got.push_back(c);
    EXPECT_EQ(got, want);
    EXPECT_LT(std::find(t.gfx.calls.begin(), t.gfx.calls.end(), "GFX_SampleClose"), t.gfx.calls.end());
    EXPECT_FALSE(std::filesystem::exists(s.EngineTempFile0));
    EXPECT_FALSE(std::filesystem::exists(s.EngineTempFile2));
    EXPECT_FALSE(std::filesystem::exists(s.TempDir + "NBUNDO.TMP"));
    EXPECT_FALSE(std::filesystem::exists(s.TempDir + "seltemp"));
    EXPECT_EQ(s.EngineReady, 0);
    EXPECT_TRUE(s.ShuttingDown);
    EXPECT_TRUE(s.QuitRequested);
}

// Logout or kill: no question that nobody answers; the unsaved work goes to the recovery file.
TEST(Shutdown, TheEndOfTheSessionSavesTheWorkAndEndsWithoutAsking) {
    // The signal is raised before the loop starts; the loop must quit without a question and write
    // recovery.mix into WindowsDir only when the arrangement was modified. ResetSessionEnd undoes
    // the watch before the next case.
    for (bool modified : {true, false}) {
        test::TestProgram t;
        t->start.EngineReady = 1;
        t->start.ActivationComplete = true;
        t->start.WindowsDir = t.dir;
        t->arrangement.Modified = modified;
        WatchSessionEnd();
        std::raise(SIGTERM);
        RunMainLoop(*t);  // returns: the session end asked nothing and quit
        ResetSessionEnd();
        EXPECT_TRUE(t->start.QuitRequested);
        EXPECT_TRUE(t.dialogs.Shown.empty());
        EXPECT_EQ(std::filesystem::exists(t.dir + "recovery.mix"), modified);
    }
}

// Without a ready engine Schluss makes no AExit and no graphics call, yet still sets
// QuitRequested.
TEST(Shutdown, BeforeTheEngineWasReadySkipsEngineCallsButStillQuits) {
    test::TestProgram t;
    Schluss(*t);
    EXPECT_FALSE(t.engine.Called("AExit"));
    EXPECT_TRUE(t.gfx.calls.empty());
    EXPECT_TRUE(t->start.QuitRequested);
}

// QuitRequested is cleared before each event, so a key and a double click must each set it again
// by themselves.
TEST(Shutdown, InputWhileShuttingDownOnlyRepeatsTheQuitRequest) {
    test::TestProgram t;
    t->start.ShuttingDown = true;
    t->start.ActivationComplete = true;
    InputEvent dbl;
    dbl.kind = InputEvent::DblClick;
    for (const InputEvent& e : {Key(vk::Escape), dbl}) {
        t->start.QuitRequested = false;
        DispatchEvent(*t, e);
        EXPECT_TRUE(t->start.QuitRequested);
    }
    EXPECT_TRUE(t.dialogs.Shown.empty());
}

}  // namespace
}  // namespace nubo
