// Looks and fades with the manual clock: timing, restarts, one drawing per percentage, the queue.
#include <gtest/gtest.h>

#include "screen/fades.h"
#include "screen/scenes.h"
#include "screen_fixture.h"

namespace nubo {
namespace {

// Two objects are placed in the main scene before the looks are loaded. The tests then read
// 0x101010 as passive, 0xA0A0A0 as active and 0x505050 as the third look.
struct FadeFixture : ::testing::Test {
    test::ScreenProgram t;
    void SetUp() override {
        t.Add(B_PLAY, kOnOffButton, kSceneHaupt, 10, 10, 20, 10);
        t.Add(B_STOP, kButton, kSceneHaupt, 40, 10, 20, 10);
        t->screen.SceneMask = 1;
        G_AInit(*t, t->start.PictureDir + "looks1I");
    }
    // Sets the manual clock in milliseconds; time does not move unless a test calls this.
    void at(uint32_t ms) { t.platform.clock.now = ms; }
};

TEST_F(FadeFixture, ShowActivePassiveAndAlternate) {
    ShowActive(*t, B_PLAY);
    EXPECT_EQ(t.Pixel(15, 15), 0xA0A0A0u);
    ShowPassive(*t, B_PLAY);
    EXPECT_EQ(t.Pixel(15, 15), 0x101010u);
    ShowPassiveAlt(*t, B_PLAY);
    EXPECT_EQ(t.Pixel(15, 15), 0x101010u);
    BlendZeichne(*t, 37, 0, 2);
    EXPECT_EQ(t.Pixel(15, 15), 0x505050u);
}

// The group blink fades the selected tab in and out; it rests on its third look, other radio
// buttons and unselected tabs on their passive look.
TEST_F(FadeFixture, ASelectedSoundGroupTabRestsOnItsThirdLook) {
    t.Add(G_GROUP1, kRadioButton, kSceneSound, 10, 30, 20, 10).Group = 3;
    t.Add(B_TRACK1, kRadioButton, kSceneHaupt, 40, 30, 20, 10).Group = 1;
    t->screen.SceneMask = kSceneHaupt | kSceneSound;
    // Each case fades in, then out, using BlendFertig to finish at once. The pixel is read 5
    // pixels right of the object's left edge, so the same check works for an object at either x.
    struct Case { int obj, state; uint32_t rest; } cases[] = {
        {45, 1, 0x505050u}, {45, 0, 0x101010u}, {79, 1, 0x101010u}};
    for (const Case& c : cases) {
        t->screen.SetState(c.obj, c.state);
        FadeIn(*t, c.obj);
        BlendFertig(*t);
        EXPECT_EQ(t.Pixel(t->screen.Objects[size_t(c.obj)].Coords[0] + 5, 35), 0xA0A0A0u) << c.obj;
        FadeOut(*t, c.obj);
        BlendFertig(*t);
        EXPECT_EQ(t.Pixel(t->screen.Objects[size_t(c.obj)].Coords[0] + 5, 35), c.rest) << c.obj << " " << c.state;
    }
    // Halfway into the blink the tab mixes lit and resting, never the unselected look.
    t->screen.SetState(G_GROUP1, 1);
    at(1000);
    FadeIn(*t, G_GROUP1);
    at(1040);
    Blender(*t);
    // At 40 ms, half of the 80 ms fade-in, the blue byte stays at or above the resting 0x50. The
    // blend therefore runs from the third look to the lit look, not from passive.
    EXPECT_GE(t.Pixel(15, 35) & 0xFF, 0x50u);
}

// The fade-in lasts 80 ms, so 1040 is its midpoint. The fade-out lasts 400 ms.
TEST_F(FadeFixture, FadeInTakes80MsAndFadeOut400) {
    at(1000);
    FadeIn(*t, B_PLAY);
    Blender(*t);  // 0 ms in: fully passive
    EXPECT_EQ(t.Pixel(15, 15), 0x101010u);
    at(1040);
    Blender(*t);  // halfway
    uint32_t half = t.Pixel(15, 15);
    EXPECT_GT(half & 0xFF, 0x10u);
    EXPECT_LT(half & 0xFF, 0xA0u);
    at(1080);
    Blender(*t);
    EXPECT_EQ(t.Pixel(15, 15), 0xA0A0A0u);
    EXPECT_TRUE(t->screen.FadeQueue.empty());

    FadeOut(*t, B_PLAY);
    // 397 / 400 is 99.25 %, which rounds to 99, so the fade continues; at 400 ms it reaches 100 %
    // and leaves the queue.
    at(1080 + 397);  // 99.25 % rounds to 99; 99.75 would round to 100 and end
    Blender(*t);
    EXPECT_FALSE(t->screen.FadeQueue.empty());
    at(1080 + 400);
    Blender(*t);
    EXPECT_TRUE(t->screen.FadeQueue.empty());
    EXPECT_EQ(t.Pixel(15, 15), 0x101010u);
}

// Reversing a fade at 1020 ms overwrites its direction, start and duration in place instead of
// adding a second queue entry.
TEST_F(FadeFixture, ARestartKeepsOneQueueEntryAndTheNewDirection) {
    at(1000);
    FadeIn(*t, B_PLAY);
    at(1020);
    FadeOut(*t, B_PLAY);
    ASSERT_EQ(t->screen.FadeQueue.size(), 1u);
    EXPECT_FALSE(t->screen.Fades[B_PLAY].TowardsActive);
    EXPECT_EQ(t->screen.Fades[B_PLAY].Start, 1020u);
    EXPECT_EQ(t->screen.Fades[B_PLAY].Duration, 400);
}

// gfx.phases counts drawing passes. 1 ms of a 400 ms fade is 0.25 %, which rounds to 0, while 4 ms
// is 1 %.
TEST_F(FadeFixture, AtMostOneDrawingPerPercentage) {
    at(1000);
    FadeOut(*t, B_PLAY);
    int before = t.gfx.phases;
    Blender(*t);
    Blender(*t);  // the same time, the same percentage: nothing drawn
    EXPECT_EQ(t.gfx.phases, before + 1);
    at(1001);
    Blender(*t);  // 0.25 % rounds to 0: still nothing
    EXPECT_EQ(t.gfx.phases, before + 1);
    at(1004);
    Blender(*t);
    EXPECT_EQ(t.gfx.phases, before + 2);
}

// 200 ms into a 400 ms fade is 50 %. Only one queue entry advances per Blender call, and a
// LastPercent of -1 marks an object not yet drawn.
TEST_F(FadeFixture, EachCallAdvancesOneObjectInTurn) {
    at(1000);
    FadeOut(*t, B_PLAY);
    FadeOut(*t, B_STOP);
    at(1200);
    Blender(*t);
    EXPECT_EQ(t->screen.Fades[B_PLAY].LastPercent, 50);
    EXPECT_EQ(t->screen.Fades[B_STOP].LastPercent, -1);
    Blender(*t);
    EXPECT_EQ(t->screen.Fades[B_STOP].LastPercent, 50);
}

// B_STOP was shown active and then ended at passive, so BlendFertig draws each fade's end state.
// It also resets Start to 0.
TEST_F(FadeFixture, BlendFertigDrawsEveryEndStateAtOnce) {
    at(1000);
    FadeIn(*t, B_PLAY);
    FadeOut(*t, B_STOP);
    ShowActive(*t, B_STOP);
    BlendFertig(*t);
    EXPECT_TRUE(t->screen.FadeQueue.empty());
    EXPECT_EQ(t.Pixel(15, 15), 0xA0A0A0u);
    EXPECT_EQ(t.Pixel(45, 15), 0x101010u);
    EXPECT_EQ(t->screen.Fades[B_PLAY].Start, 0u);
}

// The 800-pixel object is drawn in two passes. Pixel 799 is its last column; pixel 800 lies
// outside it and shows the window's background, 0x777777.
TEST_F(FadeFixture, WideObjectsAreDrawnInTwoPieces) {
    test::ScreenProgram wide(900, 150);
    wide.Add(P_TRACKS, kButton, kSceneHaupt, 0, 10, 800, 20);
    G_AInit(*wide, wide->start.PictureDir + "looks1I");
    wide.gfx.phases = 0;
    ShowActive(*wide, P_TRACKS);
    EXPECT_EQ(wide.gfx.phases, 2);  // 394, then the other 406
    EXPECT_EQ(wide.Pixel(799, 15), 0xA0A0A0u);
    EXPECT_EQ(wide.Pixel(800, 15), 0x777777u);
}

}  // namespace
}  // namespace nubo
