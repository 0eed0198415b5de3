// The sample editor in the running program: a click arms it, the timer opens it, the handles cut
// the placed sample, the transport plays the shorter piece and undo takes the edit back.
#include <gtest/gtest.h>

#include "arrangement/arrangement_fixture.h"
#include "mixfile/undo.h"
#include "dispatch/follow_ups.h"
#include "dispatch/timer.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"

namespace nubo {
namespace {

struct EditorProgram : test::ArrangementProgram {
    EditorProgram() {
        AddSample(4, 1, 4);  // a 4-bar loop
        p->library.Samples.ByteLength[4] = 4 * 302400;
        p->library.Samples.Source[4] = kSourceMain;
        PlaceSample(**this, 2, 256, 4);  // bar 3 of track 2: pixels 200..400
        ZSpuren(**this);
    }
    int top() { return 200 + 2 * 35; }
    void click(int x) {
        event(InputEvent::MouseDown, kLeftButton, 0, x, top() + 16);
        event(InputEvent::MouseUp, kLeftButton, 0, x, top() + 16);
    }
    void steps(int n) {
        for (int k = 0; k < n; ++k) {
            platform.clock.now += 25;
            TimerUpdate(**this);
        }
    }
    const PlacedSample& placed() { return track(2).Events[0]; }
};

TEST(SampleEditorInTheProgram, OpensAfterItsDelayAndTheHandlesCutTheLoop) {
    EditorProgram a;
    Program& p = *a;
    a.click(300);
    a.steps(10);
    EXPECT_FALSE(p.controls.Fx.SE.Aktive) << "not yet";
    a.steps(10);
    ASSERT_TRUE(p.controls.Fx.SE.Aktive);
    EXPECT_EQ(p.controls.Fx.SE.ZielX, 200);
    EXPECT_EQ(p.screen.QuickRegler, p.controls.Fx.SEQuickHandle + 1) << "the volume quick slider at its handle";

    // The end flag (press rectangle 391..400, rows 295..302) one bar to the left.
    a.drag(kLeftButton, 0, 396, a.top() + 28, 346, a.top() + 28);
    EXPECT_EQ(a.placed().CutEnd, 128);
    EXPECT_EQ(a.placed().Position, 256);
    EXPECT_TRUE(p.arrangement.Modified);
    EXPECT_FALSE(p.controls.Fx.SE.Aktive) << "the tracks' redraw closes it";

    // Open again; the start flag one bar to the right: the sound stays where it was.
    a.click(300);
    a.steps(20);
    ASSERT_TRUE(p.controls.Fx.SE.Aktive);
    a.drag(kLeftButton, 0, 202, a.top() + 2, 252, a.top() + 2);
    EXPECT_EQ(a.placed().CutStart, 128);
    EXPECT_EQ(a.placed().Position, 384);
    EXPECT_EQ(a.placed().CutEnd, 128);

    // The transport plays two bars of it, from its second bar, at bar 4.
    a.engine.played.clear();
    p.start.EngineReady = 1;
    p.transport.RedBar = 0;
    PlayInit(p, PlayStart::Normal);
    PlayUpdate(p, PlayPhase::Regular);
    AllStop(p, StopKind::Normal);
    bool found = false;
    for (const PlayRequest& r : a.engine.played)
        if (r.SampleNo == 4) {
            found = true;
            EXPECT_EQ(r.Dauer, 2 * 302400);
            EXPECT_EQ(r.sprung, 302400);
        }
    EXPECT_TRUE(found);

    RestoreUndo(p);  // back to before the last drag
    EXPECT_EQ(a.track(2).Count, 1);
    EXPECT_EQ(a.placed().CutStart, 0);
    EXPECT_EQ(a.placed().Position, 256);
    EXPECT_EQ(a.placed().CutEnd, 128);
}

TEST(SampleEditorInTheProgram, AClickElsewhereClosesItAndChangesNothing) {
    EditorProgram a;
    Program& p = *a;
    a.click(300);
    a.steps(20);
    ASSERT_TRUE(p.controls.Fx.SE.Aktive);
    a.click(700);  // empty track space
    EXPECT_FALSE(p.controls.Fx.SE.Aktive);
    EXPECT_EQ(p.screen.QuickRegler, 0);
    EXPECT_EQ(a.placed().CutEnd, 0);
}

}  // namespace
}  // namespace nubo
