/*
 * Tests drawing of the tracks and the ruler. ZSpuren copies each placed sample's block from a
 * block surface into the picture, cut by the next sample and clipped to the view, and it redraws
 * only dirty rows until the view scrolls. The scroll functions keep the red bar in view and the
 * first visible bar in range. ViewFixture paints every surface column with its own number, so one
 * picture pixel shows which surface column it came from.
 */
#include <gtest/gtest.h>

#include "arrangement/arrangement_fixture.h"
#include "screen/status_text.h"

namespace nubo {
namespace {

// The 1024 layout: 40 pixels a bar, tracks 25 high, 28 apart. The recording graphics library
// leaves the block surface as the test paints it: every column carries its own number.
struct ViewFixture : test::ArrangementProgram {
    ViewFixture() : ArrangementProgram(40, 25, 28) {
        Image& s = *p->arrangement.View.BlockSurface;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) s.at(x, y) = 0xFF800000u | uint32_t(x);
        AddSample(4, 1, 30);  // 1200 pixels
    }
    // Rows start at y 200 and are 28 apart; reading 5 pixels down stays inside the 25-pixel track.
    uint32_t pixel(int x, int row) { return platform.picture.at(x, 200 + row * 28 + 5); }
    static uint32_t column(int c) { return 0xFF800000u | uint32_t(c); }
};

TEST(DrawBlock, ABlockStartingLeftOfTheViewIsCopiedFromOneTexturePeriodFurtherLeft) {
    // At 40 pixels a bar, first bar 10 puts the view 400 pixels into the block, so column 400 is
    // read. First bar 20 is 800 pixels in, and the expected column 480 is 320 lower. First bar 0
    // reads column 0.
    struct Case { int firstBar, source; } cases[] = {{10, 400}, {20, 480}, {0, 0}};
    for (const Case& c : cases) {
        ViewFixture t;
        PlaceSample(*t, 0, 0, 4);
        t->arrangement.FirstVisibleBar = c.firstBar;
        ZSpuren(*t);
        EXPECT_EQ(t.pixel(100, 0), t.column(c.source)) << "first bar " << c.firstBar;
        EXPECT_EQ(t.pixel(130, 0), t.column(c.source + 30)) << "first bar " << c.firstBar;
    }
}

TEST(DrawBlock, ANeighbourStartingInsideCutsTheBlockAndTheRestShowsTheBackground) {
    ViewFixture t;
    PlaceSample(*t, 2, 0, 4);
    // Bar 3 starts 80 pixels into the row, so pixel 100 is 20 pixels into the neighbour, whose one
    // bar ends at 120, before 140.
    PlaceSample(*t, 2, 256, 1);  // one bar, at bar 3
    ZSpuren(*t);
    EXPECT_EQ(t.pixel(100 + 60, 2), t.column(60));   // the long block up to its neighbour
    EXPECT_EQ(t.pixel(100 + 100, 2), t.column(20));  // the neighbour from its own start
    EXPECT_EQ(t.pixel(100 + 140, 2), 0xFF000000u);   // after the neighbour: background, not the long block
    EXPECT_EQ(t.pixel(100 + 22 * 40 + 5, 2), 0xFF000000u);  // nothing right of the view
}

TEST(ZSpuren, OnlyDirtyRowsAreRedrawnUntilTheViewScrolls) {
    ViewFixture t;
    PlaceSample(*t, 15, 0, 4);
    ZSpuren(*t);
    EXPECT_EQ(t.pixel(110, 15), t.column(10));
    // Painting white over 22 bars by 16 rows leaves every row clean, so the second ZSpuren redraws
    // nothing. Scrolling one bar redraws all rows, so pixel 110 then reads column 10 + 40 = 50,
    // and OriginTick becomes one bar of ticks.
    Fill(t.platform.picture, {100, 200, 22 * 40, 16 * 28}, 0xFFFFFFFFu);
    ZSpuren(*t);
    EXPECT_EQ(t.pixel(110, 15), 0xFFFFFFFFu);
    SetFirstVisibleBar(*t, 1);
    EXPECT_EQ(t.pixel(110, 15), t.column(50));
    EXPECT_EQ(t.pixel(110, 3), 0xFF000000u);  // an empty row is cleared too
    EXPECT_EQ(t->arrangement.View.OriginTick, 128.0);
}

TEST(ZSpuren, TheSpecialTrackIsEmptiedAndNothingIsDrawnOutsideTheMainScene) {
    ViewFixture t;
    PlaceSample(*t, 0, 0, 4);
    // Scene mask 2 is not the main scene, so nothing is drawn; back in scene 1, the special-track
    // sample is removed while row 0 is drawn.
    t->screen.SceneMask = 2;
    ZSpuren(*t);
    EXPECT_EQ(t.pixel(110, 0), 0xFF000000u);
    t->library.NumberRanges[2] = {"", 7200, 10199};
    t.AddSample(8000, 1, 1);
    t->screen.SceneMask = 1;
    ASSERT_GE(PlaceSample(*t, 16, 0, 8000), 0);
    ZSpuren(*t);
    EXPECT_EQ(t.track(16).Count, 0);
    EXPECT_EQ(t.pixel(110, 0), t.column(10));
}

TEST(View, TheRedBarIsScrolledIntoViewAndTheScrollPositionStaysInRange) {
    test::ArrangementProgram t;
    // The red bar is brought in with two bars to spare. Red bar 30 from first bar 0 gives 11,
    // which puts it at column 19 of 22, and from 40 it gives 28. Red bar 998 is held at the
    // highest first bar, 977, and a red bar already in view (15 from 10) leaves the view alone.
    struct Case { int first, red, expect; } cases[] = {{0, 30, 11}, {40, 30, 28}, {0, 998, 977}, {10, 15, 10}};
    for (const Case& c : cases) {
        t->arrangement.FirstVisibleBar = c.first;
        t->transport.RedBar = c.red;
        AnpasseLpos(*t);
        EXPECT_EQ(t->arrangement.FirstVisibleBar, c.expect) << c.first << " " << c.red;
    }
    // UpdateRuler clamps an out-of-range first bar to 977, and TaktAufNull sets both the view and
    // the red bar back to 0.
    t->arrangement.FirstVisibleBar = 2000;
    UpdateRuler(*t);
    EXPECT_EQ(t->arrangement.FirstVisibleBar, 977);
    TaktAufNull(*t);
    EXPECT_EQ(t->arrangement.FirstVisibleBar, 0);
    EXPECT_EQ(t->transport.RedBar, 0);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

TEST(UpdateRuler, BarNumbersBelow100GetATrailingBlankAndShowTheRedBarAndTheLoopRange) {
    test::ArrangementProgram t;
    t->arrangement.FirstVisibleBar = 97;
    t->transport.RedBar = 99;  // 0-based: bar 100, column 3
    t->transport.LoopFirstBar = t->transport.LoopLastBar = 98;
    t.platform.drawnTexts.clear();
    UpdateRuler(*t);
    const auto& texts = t.platform.drawnTexts;
    ASSERT_GE(texts.size(), 22u);
    // The last 22 texts are the ruler's 22 column numbers, starting at 98 for first bar 97.
    std::vector<std::string> last(texts.end() - 22, texts.end());
    EXPECT_EQ(last[0], "98 ");
    EXPECT_EQ(last[1], "99 ");
    EXPECT_EQ(last[2], "100");
    // Reads the ink 24 pixels into a 1-based column at y 189. Column 2 shows the loop bar and
    // column 3 the red bar, which RedBarColumn records as 0-based 2.
    auto ink = [&](int column) { return t.platform.picture.at(100 + (column - 1) * 50 + 24, 180 + 9); };
    EXPECT_EQ(ink(1), ColourByName("gr\xc3\xbcn"));
    EXPECT_EQ(ink(2), ColourByName("weiss"));
    EXPECT_EQ(ink(3), ColourByName("rot"));
    EXPECT_EQ(t->arrangement.RedBarColumn, 2);
}

TEST(UpdateRuler, NoBarNumbersWhileAStudioCoversTheRuler) {
    // Both scene masks cover the ruler, so neither the texts nor any pixel may change.
    for (int scenes : {int(kSceneEffect | kSceneSound), int(kSceneMatrix)}) {
        test::ArrangementProgram t;
        t->screen.SceneMask = scenes;
        t.platform.drawnTexts.clear();
        Image before = t.platform.picture;
        UpdateRuler(*t);
        RedrawBarDisplay(*t);
        EXPECT_TRUE(t.platform.drawnTexts.empty()) << "scenes " << scenes;
        EXPECT_TRUE(t.platform.picture.px == before.px) << "scenes " << scenes;
    }
}

}  // namespace
}  // namespace nubo
