/*
 * Tests of transport and track-mode buttons clicked through OKlick with the fake engine. They
 * cover the loop button while playing, the to-the-end button, and the A/B mode buttons that the
 * main screen and mixer keep in step. The A/B pair sets a track's Pan code: A alone 1, B alone 2,
 * both 0, neither 3.
 */
#include <gtest/gtest.h>

#include "arrangement/tracks.h"
#include "dispatch/commands.h"
#include "dispatch/mix_commands.h"
#include "support/fakes.h"

namespace nubo {
namespace {

struct Fixture : test::TestProgram {
    Fixture() {
        p->library.NumberRanges[2] = {"", 7200, 10199};
        for (int n : {1, 2, 8000}) {
            p->library.Samples.Source[size_t(n)] = kSourceMain;
            p->library.Samples.Bars[size_t(n)] = 2;
        }
        p->screen.SceneMask = 1 | 2;
        p->start.EngineReady = 1;
    }
    // A toggle as the input hands it over: its State already flipped.
    void toggle(int obj) {
        p->screen.SetState(obj, p->screen.State(obj) == 1 ? 0 : 1);
        OKlick(*p, obj, 1, 0, 0, 0);
    }
};

TEST(TransportCommands, LoopWhilePlayingRestartsWithLoopAndAgainStops) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    // Object 37 starts play. Clicking loop (29) while playing restarts with LoopOn and play still
    // lit, and a second loop click stops.
    f.toggle(37);
    ASSERT_TRUE(f->transport.Playing);
    EXPECT_FALSE(f->transport.LoopOn);
    f.toggle(29);
    EXPECT_TRUE(f->transport.Playing);
    EXPECT_TRUE(f->transport.LoopOn);
    EXPECT_EQ(f->screen.State(B_PLAY), 1);
    f.toggle(29);
    EXPECT_FALSE(f->transport.Playing);
    EXPECT_EQ(f->screen.State(B_PLAY), 0);
}

TEST(TransportCommands, ToTheEndGoesTwelveBarsBeforeTheEnd) {
    struct Case { int tick; int bar; };
    // A missing sample, or one ending by bar 12, gives bar 0. Tick 2736 is bar 21.375, so the
    // 2-bar sample ends inside bar 23, and twelve bars before that is bar 11.
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{1280, 0}, Case{2736, 11}, Case{10 * 128, 0}}) {
        Fixture f;
        if (c.tick >= 0) PlaceSample(*f, 3, c.tick, 1);  // 2 bars long
        f->transport.RedBar = 5;
        OKlick(*f, B_END, 1, 0, 0, 0);
        EXPECT_EQ(f->transport.RedBar, c.bar) << "tick " << c.tick;
        EXPECT_EQ(f->arrangement.FirstVisibleBar, c.bar) << "tick " << c.tick;
    }
}

TEST(TrackModes, MainScreenAndMixerButtonsMirrorEachOther) {
    Fixture f;
    // Main-screen buttons 99+n and 116+n mirror mixer buttons 238+n and 254+n.
    f->screen.SetState(99 + 3, 0);
    f->screen.SetState(116 + 3, 0);
    f.toggle(99 + 3);  // A on, B off
    EXPECT_EQ(f->mix.Settings.Pan[3], 1);
    EXPECT_TRUE(f.engine.Called("AMitte(3,1)"));
    EXPECT_EQ(f->screen.State(238 + 3), 1);
    f.toggle(254 + 3);  // the mixer's B' on as well
    EXPECT_EQ(f->mix.Settings.Pan[3], 0);
    EXPECT_EQ(f->screen.State(116 + 3), 1);
    EXPECT_TRUE(f.engine.Called("AMitte(3,0)"));
    f.toggle(99 + 3);
    f.toggle(116 + 3);  // both off: silent
    EXPECT_EQ(f->mix.Settings.Pan[3], 3);
}

TEST(TrackModes, AppliedFromTheMixSettings) {
    Fixture f;
    f->mix.Settings.Pan[14] = 1;
    f->mix.Settings.Pan[15] = 2;
    f->mix.Settings.TrackVolume[2] = 12345;
    ApplyTrackSettings(*f);
    EXPECT_EQ(f->screen.State(99 + 14), 1);
    EXPECT_EQ(f->screen.State(116 + 14), 0);
    EXPECT_EQ(f->screen.State(99 + 15), 0);
    EXPECT_EQ(f->screen.State(254 + 15), 1);
    EXPECT_EQ(f->screen.State(270 + 2), 12345);
    EXPECT_TRUE(f.engine.WaveParamSet(WaveParam::TrackVolume, 2, 12345));
}

}  // namespace
}  // namespace nubo
