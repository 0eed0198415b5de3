#include <gtest/gtest.h>

#include "arrangement/tracks.h"
#include "dispatch/commands.h"
#include "dispatch/input.h"
#include "platform/vkeys.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/follow_ups.h"
#include "dispatch/timer.h"
#include "support/fakes.h"

namespace nubo {
namespace {

struct Fixture : test::TestProgram {
    Fixture() {
        p->arrangement.View = {0, 100, 200, 32, 3, 50};
        p->start.LayoutWidth = 1280;
        p->start.LayoutHeight = 960;
        p->arrangement.FirstVisibleBar = 100;
        p->screen.SceneMask = 1 | 2;  // the main screen with the sound groups
    }
    // Runs timer steps of 20 ms; returns the first visible bar after each.
    std::vector<int> steps(int n) {
        std::vector<int> bars;
        for (int i = 0; i < n; ++i) {
            platform.clock.now += 20;
            PointerAidsStep(*p);
            bars.push_back(p->arrangement.FirstVisibleBar);
        }
        return bars;
    }
};

// Steps at which the bar changed, and by how much.
std::vector<std::pair<int, int>> changes(const std::vector<int>& bars, int start) {
    std::vector<std::pair<int, int>> out;
    int last = start;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i] != last) out.push_back({int(i) + 1, bars[i] - last});
        last = bars[i];
    }
    return out;
}

TEST(Repeat, AHeldArrowButtonRepeatsAfter500ThenEvery230) {
    Fixture f;
    StepRight(*f);
    EXPECT_EQ(f->arrangement.FirstVisibleBar, 101);
    auto c = changes(f.steps(80), 101);
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0].first, 25);       // 500 ms
    EXPECT_EQ(c[1].first, 50);       // 500 more: the interval becomes 230 only after the first repeat
    EXPECT_EQ(c[2].first, 50 + 12);  // 230 ms rounds up to 12 steps of 20
    EXPECT_EQ(c[0].second, 1);
}

TEST(Repeat, TheReleaseOfAStepButtonEndsItsRepeat) {
    // Held for a click (120 ms) or for a second: the bars stepped while held, none after.
    struct Case { int obj, holdSteps, bars; };
    const Case kCases[] = {{39, 6, 1}, {33, 6, -1}, {39, 50, 3}, {33, 50, -3}};
    for (const Case& c : kCases) {
        Fixture f;
        ScreenObject& b = f->screen.Objects[size_t(c.obj)];
        b.Kind = kButton;
        b.Scenes = 1;
        b.Coords[0] = 600;
        b.Coords[1] = 20;
        b.Coords[8] = 40;
        b.Coords[9] = 30;
        f->screen.HighestObject = 400;
        f->start.IntroRunning = false;
        f->start.ActivationComplete = true;
        f->transport.RedBar = 110;
        f.platform.pointerX = 610;  // the pointer rests on the button throughout
        f.platform.pointerY = 30;
        FMouseDown(*f, 1, 0, 610, 30);
        f.steps(c.holdSteps);
        FMouseUp(*f, 1, 0, 610, 30);
        EXPECT_EQ(f->transport.RedBar, 110 + c.bars) << c.obj << " held " << c.holdSteps;
        f.steps(100);  // two seconds after the release
        EXPECT_EQ(f->transport.RedBar, 110 + c.bars) << c.obj << " held " << c.holdSteps;
    }
}

TEST(Repeat, AnArrowKeyStepsTheBrowserOnceAndStartsNoRepeat) {
    // The keyboard repeats a held key by itself; one press is one row.
    struct Case { int key, rows; };
    for (Case c : {Case{vk::Up, -1}, Case{vk::Down, 1}}) {
        Fixture f;
        f->start.IntroRunning = false;
        f->start.ActivationComplete = true;
        f->screen.SceneMask = 1;  // no browser page drawn: the row count stays as set here
        f->library.Browser.RowCount = 20;
        f->library.Browser.FirstRow = f->library.Browser.PendingFirstRow = 8;
        Form_KeyDown(*f, c.key, 0);
        EXPECT_EQ(f->library.Browser.FirstRow, 8 + c.rows) << c.key;
        for (int i = 0; i < 100; ++i) {
            f.platform.clock.now += 20;
            TimerUpdate(*f);
        }
        EXPECT_EQ(f->library.Browser.FirstRow, 8 + c.rows) << c.key;
    }
}

TEST(Repeat, ADragHeldAtTheRightEdgeAccelerates) {
    Fixture f;
    f->arrangement.Edit.DragState = kDragMoving;
    f->arrangement.Edit.DragLastX = 0;
    f.platform.pointerX = 100 + 21 * 50;  // in the right zone
    f.platform.pointerY = 300;
    auto c = changes(f.steps(400), 100);
    ASSERT_GE(c.size(), 8u);
    EXPECT_EQ(c[0].second, 1);  // after 700 ms one bar
    std::vector<int> sizes;
    for (auto& x : c) sizes.push_back(x.second);
    EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 8), (std::vector<int>{1, 1, 1, 1, 3, 3, 3, 6}));
    EXPECT_EQ(c[1].first - c[0].first, 25);  // 500 ms, as after any step
    EXPECT_EQ(c[2].first - c[1].first, 6);   // then the edge's 120 ms
    EXPECT_EQ(c[3].first - c[2].first, 12);  // then 230 ms each time
}

TEST(Balloon, StaysInsideTheLayout) {
    struct Case { int x, y, wantX, wantY; };
    Fixture f;
    // "Help text" is 9 characters: 63 wide in the fake font, 69 with margins; 15 high.
    const Case cases[] = {
        {400, 300, 400 - 34, 300 - 15 - 18},
        {400, 10, 400 - 34, 10 + 28},    // near the top: below the pointer
        {1270, 300, 1280 - 69 - 4, 300 - 15 - 18},  // near the right edge
    };
    for (const Case& c : cases) {
        ShowBalloon(*f, c.x, c.y, "Help text");
        EXPECT_EQ(f->transport.Aids.BalloonX, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(f->transport.Aids.BalloonY, c.wantY) << c.x << "," << c.y;
    }
    HideBalloon(*f);
    EXPECT_FALSE(f->transport.Aids.BalloonShown);
}

TEST(RubberBand, LeftwardsLimitedToTheLayoutRightwardsTo2400Pixels) {
    Fixture f;
    EditingState& e = f->arrangement.Edit;
    e.DragState = kDragBand;
    e.BandAnchorX = 1200;
    e.BandAnchorY = 300;
    e.BandAnchorScroll = 0;
    f->arrangement.FirstVisibleBar = 0;
    f.platform.pointerX = 200;
    f.platform.pointerY = 400;
    f.steps(1);
    EXPECT_EQ(e.BandWidth, 1000);
    EXPECT_EQ(e.DragFrame.X, 200);
    EXPECT_EQ(e.DragFrame.H, 100);
    // Rightwards after the view scrolled 60 bars: the band keeps its anchor in the song.
    f->arrangement.FirstVisibleBar = 60;
    f.platform.pointerX = 1000;
    f.steps(1);
    EXPECT_EQ(e.BandWidth, 60 * 50 + 1000 - 1200);
    EXPECT_EQ(e.DragFrame.W, 1000);  // limited to the pointer's x
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

TEST(Balloon, ShowsAfterTheRestAndWaitsLongerAfterARelease) {
    Fixture f;
    f->library.QuickHelp = true;
    ScreenObject& help = f->screen.Objects[H_INFO];
    help.Kind = 3;
    help.Scenes = 1;
    help.Coords[0] = 100;
    help.Coords[1] = 100;
    help.Coords[8] = 50;
    help.Coords[9] = 20;
    help.HelpText = "Plays the song";
    f->screen.HighestObject = 400;
    f.platform.pointerX = 110;
    f.platform.pointerY = 110;
    // The first step notes where the pointer rests; 600 ms later the balloon shows.
    int shownAfter = -1;
    for (int step = 1; step <= 60 && shownAfter < 0; ++step) {
        f.steps(1);
        if (f->transport.Aids.BalloonShown) shownAfter = step * 20;
    }
    EXPECT_EQ(shownAfter, 640);
    HideBalloon(*f);

    // A button release pushes the rest time a second into the future.
    OUpKlick(*f, 0, 1, 0, 110, 110);
    shownAfter = -1;
    for (int step = 1; step <= 100 && shownAfter < 0; ++step) {
        f.steps(1);
        if (f->transport.Aids.BalloonShown) shownAfter = step * 20;
    }
    EXPECT_EQ(shownAfter, 1620);
}

}  // namespace
}  // namespace nubo
