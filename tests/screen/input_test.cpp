// Pointer and keys: hit-test edges, the object walk, rollover, the key tables and the status texts.
#include <gtest/gtest.h>

#include "arrangement/tracks.h"
#include "dispatch/input.h"
#include "platform/vkeys.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "screen_fixture.h"

namespace nubo {
namespace {

// ActivationComplete is set because presses made before activation are dropped, as the corner test
// shows.
struct InputFixture : ::testing::Test {
    test::ScreenProgram t;
    void SetUp() override {
        t->start.ActivationComplete = true;
        t->screen.SceneMask = 1 | 2;
        G_AInit(*t, t->start.PictureDir + "looks1I");
    }
    // Counts Default cursor settings. Tests use how much this count grows to tell how many
    // commands a press ran.
    int defaultCursors() {
        int n = 0;
        for (CursorKind k : t.platform.cursorHistory) n += k == CursorKind::Default;
        return n;
    }
};

// With x 10 and width 30, x = 40 lies outside, so the right edge is exclusive. With y 20 and
// height 40, y = 60 lies inside and y = 61 outside, so the bottom edge is inclusive.
TEST(HitObject, RightEdgeOutBottomEdgeIn) {
    ScreenObject o;
    o.Scenes = 1;
    o.Coords = {10, 20, 0, 0, 0, 0, 0, 0, 30, 40, 0};
    struct Case { int x, y; bool hit; };
    const Case kCases[] = {{10, 20, true}, {39, 60, true}, {40, 30, false}, {9, 30, false},
                           {20, 60, true}, {20, 61, false}, {20, 19, false}};
    for (const Case& c : kCases) EXPECT_EQ(HitObject(o, 1, c.x, c.y), c.hit) << c.x << "," << c.y;
    EXPECT_FALSE(HitObject(o, 2, 20, 30));  // not in a visible scene
}

// Every special object under the pointer gets the press. The first button ends the walk, and
// MausDownObj returns -1.
TEST_F(InputFixture, SpecialObjectsAllGetThePressAndTheButtonBelowEndsTheWalk) {
    t.Add(100, kSpecial, 1, 0, 0, 50, 50);
    t.Add(101, kSpecial, 1, 10, 10, 50, 50);
    t.Add(102, kButton, 1, 20, 20, 10, 10);
    t.Add(103, kButton, 1, 20, 20, 10, 10);  // under the first button: not reached
    int before = defaultCursors();
    EXPECT_EQ(MausDownObj(*t, 1, 0, 25, 25), -1);
    EXPECT_EQ(defaultCursors() - before, 3);  // two Special commands and one button command
    EXPECT_EQ(t->screen.State(102), 1);
    EXPECT_EQ(t->screen.State(103), 0);
}

TEST_F(InputFixture, OnOffButtonsToggleAndRolloversGlow) {
    t.Add(500, kOnOffButton, 1, 10, 10, 20, 10);  // a toggle without a command
    FMouseDown(*t, 1, 0, 15, 15);
    EXPECT_EQ(t->screen.State(500), 1);
    EXPECT_TRUE(t->screen.Fades[500].TowardsActive);
    FMouseUp(*t, 1, 0, 15, 15);
    EXPECT_EQ(t->screen.State(500), 1);  // an OnOffButton keeps its state on release
    FMouseDown(*t, 1, 0, 15, 15);
    EXPECT_EQ(t->screen.State(500), 0);
    EXPECT_FALSE(t->screen.Fades[500].TowardsActive);

    // The rollover lights while the pointer is over the object and fades back out once the pointer
    // leaves it.
    t.Add(B_MIXER, kOnOffRollOverButton, 1, 100, 10, 20, 20);
    FMouseMove(*t, 0, 0, 105, 15);
    EXPECT_EQ(t->screen.RolloverObject, B_MIXER);
    EXPECT_TRUE(t->screen.Fades[B_MIXER].TowardsActive);
    FMouseMove(*t, 0, 0, 150, 100);
    EXPECT_EQ(t->screen.RolloverObject, 0);
    EXPECT_FALSE(t->screen.Fades[B_MIXER].TowardsActive);
}

TEST_F(InputFixture, PlainButtonsLightOnPressAndDimOnRelease) {
    t.Add(B_STOP, kButton, 1, 10, 10, 20, 10);
    FMouseDown(*t, 1, 0, 15, 15);
    EXPECT_EQ(t->screen.State(B_STOP), 1);
    FMouseUp(*t, 1, 0, 15, 15);
    EXPECT_EQ(t->screen.State(B_STOP), 0);
    EXPECT_FALSE(t->screen.Fades[B_STOP].TowardsActive);
}

TEST_F(InputFixture, AReleaseOutsideThePressedButtonStillGoesToIt) {
    t.Add(B_STOP, kButton, 1, 10, 10, 20, 10);
    t->screen.SetState(B_STOP, 1);
    t->screen.PressedObject = 35;  // the stop command asks for its release
    FMouseUp(*t, 1, 0, 150, 100);
    EXPECT_EQ(t->screen.State(B_STOP), 0);
    EXPECT_FALSE(t->screen.Fades[B_STOP].TowardsActive);
    EXPECT_NE(t->screen.Fades[B_STOP].Start, 0u);
}

// Unlike HitObject, this zone at x 100 with width 10 still answers at x = 110. It answers with no
// scene and no kind; one pixel further, the walk returns 0.
TEST_F(InputFixture, TheFixedScrollZonesAnswerInEveryScene) {
    t.Add(589, 0, 0, 100, 100, 10, 10);  // no scene, no kind
    int before = defaultCursors();
    EXPECT_EQ(MausDownObj(*t, 1, 0, 110, 110), -1);  // both edges inside
    EXPECT_EQ(defaultCursors() - before, 1);
    EXPECT_EQ(MausDownObj(*t, 1, 0, 111, 105), 0);
}

TEST_F(InputFixture, AClickDuringTheIntroOnlyEndsIt) {
    t.Add(B_STOP, kButton, 1, 10, 10, 20, 10);
    t->start.ActivationComplete = false;
    t->start.IntroRunning = true;
    FMouseDown(*t, 1, 0, 15, 15);
    EXPECT_FALSE(t->start.IntroRunning);
    EXPECT_EQ(t->screen.State(B_STOP), 0);
}

// A press at (0, 0) is dropped. During FirstActivation the press is dropped too, but its x
// position is still recorded.
TEST_F(InputFixture, PressesAtTheWindowCornerOrBeforeActivationAreDropped) {
    t.Add(B_STOP, kButton, 1, 0, 0, 20, 10);
    FMouseDown(*t, 1, 0, 0, 0);
    EXPECT_EQ(t->screen.State(B_STOP), 0);
    t->start.FirstActivation = true;
    FMouseDown(*t, 1, 0, 5, 5);
    EXPECT_EQ(t->screen.State(B_STOP), 0);
    EXPECT_EQ(t->screen.PressPointX, 5);
}

// Space starts play while stopped and the main scene shows, stops play while playing, and in scene
// 32 works B_HPLAY instead.
TEST_F(InputFixture, SpacePlaysStopsOrStartsTheMatrix) {
    t.Add(B_PLAY, kOnOffButton, 1, 10, 10, 20, 10);
    t.Add(B_STOP, kButton, 1, 40, 10, 20, 10);
    t.Add(B_HPLAY, kOnOffButton, 32, 10, 40, 20, 10);
    // Something to play: an empty arrangement would stop at once.
    t->library.Samples.Bars[1] = 1;
    t->library.Samples.Source[1] = kSourceMain;
    PlaceSample(*t, 0, 0, 1);
    t->start.EngineReady = 1;
    Form_KeyDown(*t, vk::Space, 0);
    EXPECT_TRUE(t->screen.Fades[B_PLAY].TowardsActive);  // lit, its fade finished by the play command
    EXPECT_EQ(t->screen.State(B_PLAY), 1);
    EXPECT_TRUE(t->transport.Playing);

    BlendFertig(*t);
    t->transport.Playing = true;
    Form_KeyDown(*t, vk::Space, 0);
    EXPECT_FALSE(t->screen.Fades[B_STOP].TowardsActive);  // lit at once, then fading out
    EXPECT_NE(t->screen.Fades[B_STOP].Start, 0u);

    t->transport.Playing = false;
    t->screen.SceneMask = 32;
    Form_KeyDown(*t, vk::Space, 0);
    EXPECT_EQ(t->screen.State(B_HPLAY), 1);
}

// Each page moves 19 bars. From 970 the first bar clamps at 977 and the red bar at 998; paging up
// from 10 clamps both at 0.
TEST_F(InputFixture, PageDownClampsAtTheEndAndPageUpAtTheStart) {
    struct Case { int first, key, expectFirst, expectRed; };
    const Case kCases[] = {{0, vk::Next, 19, 19}, {950, vk::Next, 969, 969}, {970, vk::Next, 977, 998},
                           {977, vk::Next, 977, 998}, {30, vk::Prior, 11, 11}, {10, vk::Prior, 0, 0}};
    for (const Case& c : kCases) {
        t->arrangement.FirstVisibleBar = c.first;
        Form_KeyDown(*t, c.key, 0);
        EXPECT_EQ(t->arrangement.FirstVisibleBar, c.expectFirst) << c.first;
        EXPECT_EQ(t->transport.RedBar, c.expectRed) << c.first;
    }
}

// While the drag frame shows, Space and Next change nothing. Escape still shows the quit dialog,
// and answering No keeps the program running.
TEST_F(InputFixture, KeysAreIgnoredWhileTheDragFrameShowsButEscapeStillAsks) {
    t.Add(B_PLAY, kOnOffButton, 1, 10, 10, 20, 10);
    t->screen.DragFrameVisible = true;
    t->arrangement.FirstVisibleBar = 0;
    Form_KeyDown(*t, vk::Space, 0);
    Form_KeyDown(*t, vk::Next, 0);
    EXPECT_EQ(t->screen.Fades[B_PLAY].Start, 0u);
    EXPECT_EQ(t->arrangement.FirstVisibleBar, 0);
    t.dialogs.ScriptedAnswers = {IdNo};
    Form_KeyDown(*t, vk::Escape, 0);
    EXPECT_EQ(t.dialogs.Shown.size(), 1u);
    EXPECT_FALSE(t->start.QuitRequested);
}

TEST_F(InputFixture, StatusTextsAreShortenedToFit) {
    // The fake platform measures 7 pixels per character.
    std::string name(36, 'x');
    // At 7 pixels a character, 200 pixels hold 28 characters: 25 of the name plus "...", which is
    // 196 pixels.
    std::string shown = ShortenToFit(*t, name, 200, 4);
    EXPECT_EQ(shown.size(), 28u);
    EXPECT_EQ(shown.substr(25), "...");
    EXPECT_EQ(ShortenToFit(*t, "abcd", 10, 4), "abcd");  // four characters or fewer stay
    // 40 pixels hold 5 characters, so two letters stay before the "...".
    EXPECT_EQ(ShortenToFit(*t, "abcdefgh", 40, 4), "ab...");
}

// "0:00" is 4 characters, 28 pixels, so the first start is (140 - 28) / 2 = 56. A longer later
// text keeps that start rather than centring again.
TEST_F(InputFixture, MixPosKeepsItsFirstStartAndMixIsCentred) {
    t.Add(59, 0, 1, 0, 0, 140, 20);
    Textanzeige(*t, "MixPos", "0:00");
    int start = t->screen.MixPosStartX;
    EXPECT_EQ(start, (140 - 28) / 2);
    Textanzeige(*t, "MixPos", "12:34 bar 17");
    EXPECT_EQ(t->screen.MixPosStartX, start);
    EXPECT_EQ(t.Pixel(start, 10), 0xFFFFFFu);  // the text starts where the first did
    EXPECT_EQ(t.Pixel(start - 1, 10), 0x101010u);

    // "SONG" covers pixels 56 to 83. With scene 32 showing, the Mix text is not drawn, so pixel 56
    // keeps its white and pixel 40 its background.
    Textanzeige(*t, "Mix", "SONG");  // 28 pixels, centred in 140
    EXPECT_EQ(t.Pixel(55, 10), 0x101010u);
    EXPECT_EQ(t.Pixel(56, 10), 0xFFFFFFu);
    t->screen.SceneMask = 32;
    Textanzeige(*t, "Mix", "HIDDEN NAME");  // nothing while the matrix shows
    EXPECT_EQ(t.Pixel(56, 10), 0xFFFFFFu);
    EXPECT_EQ(t.Pixel(40, 10), 0x101010u);
}

}  // namespace
}  // namespace nubo
