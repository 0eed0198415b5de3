/*
 * Drives the arrangement's pointer handling through a fake program by sending press, move and
 * release events at pixel positions made from ticks and rows, then checks the placed samples,
 * selection, transport and browser state that result. The numbers below rest on 50 pixels a bar of
 * 128 ticks, rows 35 pixels apart, the ruler near y 185, and 17 rows numbered 0 to 16. Each test
 * builds its own ArrangementProgram, so no state carries between tests. The autoscroll test
 * advances the fake clock and calls TimerUpdate itself, because scrolling happens in timer steps
 * and not in pointer events.
 */
#include <gtest/gtest.h>

#include "arrangement/arrangement_fixture.h"
#include "arrangement/editing.h"
#include "platform/files.h"
#include "dispatch/follow_ups.h"
#include "dispatch/timer.h"
#include "playback/transport.h"

namespace nubo {
namespace {

using test::ArrangementProgram;

// Drags browser button 0 so that the drag picture's left edge lies over tick 200 and its middle
// over row 3, and drops it there.
void dropFromBrowser(ArrangementProgram& t, int shift) {
    SButt(*t, 0);
    const BrowserButton& b = t->library.Browser.PageButtons[0];
    ASSERT_EQ(t->library.Browser.ButtonCount, 3);
    // dx moves the picture's left edge from the button's X to tick 200, and in dy the two +16
    // terms cancel; the press point 10 pixels inside the button carries the same offsets to the
    // release point.
    int dx = t.x(200) - b.X, dy = (t.y(3) - 10 + 16) - (b.Y + 16);
    // The modifier is set on the fake platform as well as being passed with the drag's events.
    t.platform.shiftState = shift;
    t.drag(kLeftButton, shift, b.X + 10, b.Y + 10, b.X + 10 + dx, b.Y + 10 + dy);
}

TEST(PointerEditing, ADropFromTheBrowserSnapsToTheBarOrWithCtrlToTheSixteenth) {
    // Tick 200 is about 1.56 bars, so the plain drop rounds to the bar start 256; 200 is already a
    // multiple of the 8-tick sixteenth, so it stays at 200 with Ctrl.
    for (auto [shift, at] : {std::pair{0, 256}, std::pair{int(kCtrl), 200}}) {
        ArrangementProgram t;
        dropFromBrowser(t, shift);
        ASSERT_EQ(t.track(3).Count, 1) << "shift " << shift;
        EXPECT_EQ(t.track(3).Events[0].Position, at);
        EXPECT_EQ(t.track(3).Events[0].SampleNo, 1);
        EXPECT_TRUE(t->arrangement.Modified);
        EXPECT_FALSE(BrowserDragRunning(*t));
        EXPECT_FALSE(t->arrangement.Edit.DragPicture.Shown);
    }
}

TEST(PointerEditing, AClickOnTheBrowserWithoutMovingPlacesNothing) {
    ArrangementProgram t;
    SButt(*t, 0);
    const BrowserButton& b = t->library.Browser.PageButtons[0];
    // A one-pixel move counts as a click, so the button only makes its sample current.
    t.drag(kLeftButton, 0, b.X + 5, b.Y + 5, b.X + 6, b.Y + 5);
    for (int r = 0; r < 17; ++r) EXPECT_EQ(t.track(r).Count, 0);
    EXPECT_EQ(CurrentSample(*t), b.Sample);
}

TEST(PointerEditing, AReleaseUnderTwoPixelsFromThePressSelectsThePressedSampleAloneAndMovesNothing) {
    ArrangementProgram t;
    PlaceSample(*t, 2, 0, 1);
    PlaceSample(*t, 2, 256, 2);
    SelectAll(*t);
    // The press at tick 300 hits the sample placed at 256, and the one-pixel release collapses the
    // selection to it; 300 / 128 = 2.34 gives bar 2.
    t.drag(kLeftButton, 0, t.x(300), t.y(2), t.x(300) + 1, t.y(2) + 1);
    EXPECT_EQ(t.track(2).Events[0].Selected, 0);
    EXPECT_NE(t.track(2).Events[1].Selected, 0);
    EXPECT_EQ(t.track(2).Events[1].Position, 256);
    EXPECT_EQ(t->transport.RedBar, 2);  // the pressed bar becomes the red bar
}

TEST(PointerEditing, DraggingMovesWithTheLeftButtonAndCopiesWithTheRightOrAlt) {
    struct Case { int button, shift; bool copies; } cases[] = {
        {kLeftButton, 0, false}, {kRightButton, 0, true}, {kLeftButton, kAlt, true}};
    for (const Case& c : cases) {
        ArrangementProgram t;
        PlaceSample(*t, 1, 0, 1);
        PlaceSample(*t, 1, 128, 2);
        SelectAll(*t);
        // Both selected: the group goes three bars right and two rows down.
        t.drag(c.button, c.shift, t.x(20), t.y(1), t.x(20) + 150, t.y(3));
        SCOPED_TRACE("button " + std::to_string(c.button) + " shift " + std::to_string(c.shift));
        // 150 pixels are 3 bars of 50, so the samples at 0 and 128 land on 384 and 512 in row 3
        // and stay selected; a copy leaves both originals in row 1 unselected, while a move
        // empties row 1.
        ASSERT_EQ(t.track(3).Count, 2);
        EXPECT_EQ(t.track(3).Events[0].Position, 384);
        EXPECT_EQ(t.track(3).Events[1].Position, 512);
        EXPECT_NE(t.track(3).Events[0].Selected, 0);
        if (c.copies) {
            ASSERT_EQ(t.track(1).Count, 2);
            EXPECT_EQ(t.track(1).Events[0].Selected, 0);
            EXPECT_EQ(t.track(1).Events[1].Selected, 0);
        } else {
            EXPECT_EQ(t.track(1).Count, 0);
        }
    }
}

TEST(PointerEditing, MovingOntoAnotherSamplesTickReplacesIt) {
    ArrangementProgram t;
    PlaceSample(*t, 1, 0, 1);
    PlaceSample(*t, 1, 512, 2);
    // 200 pixels are 4 bars, so the sample at 0 lands on 512, where sample 2 sits, and replaces
    // it; the survivor keeps sample number 1.
    t.drag(kLeftButton, 0, t.x(20), t.y(1), t.x(20) + 200, t.y(1));
    ASSERT_EQ(t.track(1).Count, 1);
    EXPECT_EQ(t.track(1).Events[0].Position, 512);
    EXPECT_EQ(t.track(1).Events[0].SampleNo, 1);
}

TEST(PointerEditing, CtrlDraggingPlacesOnTheSixteenthAndAMoveBeyondTheSeventeenthRowIsRefused) {
    ArrangementProgram t;
    PlaceSample(*t, 0, 0, 1);
    t.drag(kLeftButton, kCtrl, t.x(20), t.y(0), t.x(20) + 30, t.y(0));  // 30 pixels = 76.8 ticks
    ASSERT_EQ(t.track(0).Count, 1);
    // 76.8 ticks snap to the nearest multiple of 8, which is 80.
    EXPECT_EQ(t.track(0).Events[0].Position, 80);
    // The press at tick 100 hits the sample now at 80; moving 18 rows of 35 pixels down takes the
    // release beyond row 16.
    t.drag(kLeftButton, 0, t.x(100), t.y(0), t.x(100), t.y(0) + 18 * 35);
    for (int r = 0; r < 17; ++r) EXPECT_EQ(t.track(r).Count, 0) << r;  // moved off the arrangement
}

TEST(PointerEditing, ARubberBandSelectsWhatItTouchesAndShiftAddsToTheSelection) {
    ArrangementProgram t;
    PlaceSample(*t, 4, 0, 1);
    PlaceSample(*t, 5, 0, 2);
    PlaceSample(*t, 9, 1280, 3);
    // The band runs from right to left, from tick 600 in row 3 to tick 30 in row 5, so it touches
    // the samples starting at 0 in rows 4 and 5 but not the one at 1280 in row 9.
    t.drag(kLeftButton, 0, t.x(600), t.y(3), t.x(30), t.y(5));
    EXPECT_NE(t.track(4).Events[0].Selected, 0);
    EXPECT_NE(t.track(5).Events[0].Selected, 0);
    EXPECT_EQ(t.track(9).Events[0].Selected, 0);
    // With Shift, a second band over ticks 1200 to 1300 in row 9 adds that sample and keeps row
    // 4's selection.
    t.drag(kLeftButton, kShift, t.x(1200), t.y(9) - 5, t.x(1300), t.y(9) + 5);
    EXPECT_NE(t.track(4).Events[0].Selected, 0);
    EXPECT_NE(t.track(9).Events[0].Selected, 0);
}

TEST(PointerEditing, CopyAndPasteWithTheKeysLandOnTheRedBarKeepingTracksAndDistances) {
    ArrangementProgram t;
    PlaceSample(*t, 2, 128, 1);
    PlaceSample(*t, 3, 256, 2);
    PlaceSample(*t, 3, 1024, 3);
    t.track(2).Events[0].Selected = -1;
    t.track(3).Events[0].Selected = -1;
    t.event(InputEvent::KeyPress, 0, 0, 0, 0, 3);  // Ctrl+C
    // The copy of the two selected samples is written to the file seltemp in the test folder.
    EXPECT_TRUE(FileExists(t.dir + "seltemp"));
    t->transport.RedBar = 10;
    t.event(InputEvent::KeyPress, 0, 0, 0, 0, 22);  // Ctrl+V
    ASSERT_EQ(t.track(2).Count, 2);
    // Red bar 10 is tick 1280. The earliest copied sample, at 128, lands there, and the one at 256
    // keeps its 128-tick distance, landing at 1408, which comes third in row 3 after 256 and 1024.
    EXPECT_EQ(t.track(2).Events[1].Position, 1280);
    ASSERT_EQ(t.track(3).Count, 3);
    EXPECT_EQ(t.track(3).Events[2].Position, 1408);
    EXPECT_EQ(t.track(3).Events[2].SampleNo, 2);
}

TEST(PointerEditing, TheEraserRemovesWhatThePointerPassesOver) {
    ArrangementProgram t;
    for (int tick : {0, 128, 256, 384}) PlaceSample(*t, 6, tick, 1);
    t->screen.EraseMode = true;
    // The pointer sweeps ticks 10 to 300 of row 6 and takes the samples at 0, 128 and 256; the one
    // at 384 starts past the sweep and stays.
    t.drag(kLeftButton, 0, t.x(10), t.y(6), t.x(300), t.y(6));
    ASSERT_EQ(t.track(6).Count, 1);
    EXPECT_EQ(t.track(6).Events[0].Position, 384);
}

TEST(PointerEditing, ABandOverTheRulerSetsTheLoopRangeAndLessThanHalfABarSetsNone) {
    ArrangementProgram t;
    // The press is 5 pixels into bar 3, at pixel 205 from the 100-pixel left edge, so the loop
    // starts at bar 3; the second band spans only 20 pixels, under half a 50-pixel bar, and sets
    // both loop ends to 0.
    t.drag(kLeftButton, 0, 100 + 50 * 2 + 5, 185, 100 + 50 * 5 + 5, 188);
    EXPECT_EQ(t->transport.LoopFirstBar, 3);
    EXPECT_EQ(t->transport.LoopLastBar, 5);  // 5 pixels into bar 6 do not take it
    t.drag(kLeftButton, 0, 100 + 50 * 2 + 5, 185, 100 + 50 * 2 + 25, 188);
    EXPECT_EQ(t->transport.LoopFirstBar, 0);
    EXPECT_EQ(t->transport.LoopLastBar, 0);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

TEST(PointerEditing, HoldingADraggedBlockAtTheRightEdgeScrollsTheViewAndTheDropFollows) {
    test::ArrangementProgram t;
    PlaceSample(*t, 0, 0, 1);
    t.event(InputEvent::MouseDown, kLeftButton, 0, t.x(20), t.y(0));
    // Pixel 1160 is 10 pixels into the 22nd bar column of the view.
    int edge = 100 + 21 * 50 + 10;  // inside the right edge zone
    // The way to the edge is covered in four moves of a quarter each.
    for (int k = 1; k <= 4; ++k) t.event(InputEvent::MouseMove, kLeftButton, 0, t.x(20) + (edge - t.x(20)) * k / 4, t.y(0));
    for (int step = 0; step < 100; ++step) {  // two seconds of timer steps with the pointer held there
        t.platform.clock.now += 20;
        TimerUpdate(*t);
    }
    int scrolled = t->arrangement.FirstVisibleBar;
    // The 100 timer steps of 20 ms scroll the view while the pointer rests in the edge zone; more
    // than 3 bars is expected.
    EXPECT_GT(scrolled, 3);
    t.event(InputEvent::MouseUp, kLeftButton, 0, edge, t.y(0));
    // From tick 20 the pointer travels about 1052 pixels, close to 21 bars, which is where the 21
    // in the expected position comes from.
    ASSERT_EQ(t.track(0).Count, 1);
    // The block's left edge moved from bar 1 by the pointer's way plus the bars scrolled.
    EXPECT_EQ(t.track(0).Events[0].Position, (21 + scrolled) * 128);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

TEST(PointerEditing, AnOwnSampleDroppedOnAGroupButtonMovesToThatGroupInsteadOfOntoATrack) {
    test::ArrangementProgram t;
    t.AddSample(10300, 1, 1);
    t->library.GroupListEnd.fill(t.lastPosition);
    t->library.GroupListEnd[0] = 0;
    SButt(*t, 0);
    const BrowserButton& b = t->library.Browser.PageButtons[3];
    // Button 3 of the first browser page must hold the added sample 10300.
    ASSERT_EQ(b.Sample, 10300);
    int x0 = b.X + 5, y0 = b.Y + 5;
    t.event(InputEvent::MouseDown, kLeftButton, 0, x0, y0);
    t.event(InputEvent::MouseMove, kLeftButton, 0, x0 - 40, t.y(2));
    t->transport.Aids.DragOverGroup = 4;  // what the timer's search finds under the picture
    t.event(InputEvent::MouseUp, kLeftButton, 0, x0 - 40, t.y(2));
    // Group index 4 under the picture gives the sample sound group 5, one higher, and no row
    // receives a copy.
    EXPECT_EQ(t->library.Samples.SoundGroup[10300], 5);
    for (int r = 0; r < 17; ++r) EXPECT_EQ(t.track(r).Count, 0);
    EXPECT_FALSE(BrowserDragRunning(*t));
}

}  // namespace
}  // namespace nubo
