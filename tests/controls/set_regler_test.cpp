#include <gtest/gtest.h>

#include <cmath>

#include "controls/sliders.h"
#include "dispatch/input.h"
#include "dispatch/set_regler.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Sliders made from screen objects: 63 (tempo, vertical), 77 (arrangement scroll, horizontal),
// 270 (track 1's volume), 61 and 660 (master volume).
struct Fixture : test::TestProgram {
    Fixture() {
        Screen& s = p->screen;
        s.SceneMask = 1 | 8;
        s.HighestObject = 700;
        add(63, 1, 1000, 100, 20, 120, 16384);
        add(77, 1, 100, 600, 1100, 20, 0);
        add(270, 8, 200, 700, 20, 120, 26800);
        add(61, 1, 300, 100, 20, 120, 20000);
        add(660, 8, 330, 100, 20, 120, 20000);
        ReglerAktivieren(*p);
    }
    void add(int n, int scenes, int x, int y, int w, int h, int state) {
        ScreenObject& o = p->screen.Objects[size_t(n)];
        o.Kind = kRegler;
        o.Scenes = uint16_t(scenes);
        o.Coords[0] = int16_t(x);
        o.Coords[1] = int16_t(y);
        o.Coords[8] = int16_t(w);
        o.Coords[9] = int16_t(h);
        o.State = state;
        o.KnobPicture = -1;
    }
    int handle(int obj) { return p->screen.Objects[size_t(obj)].SliderHandle - 1; }
};

TEST(SetRegler, TempoFromOneEndToTheOther) {
    struct Case { int value, tempo; };
    for (Case c : {Case{0, 120}, Case{16384, 140}, Case{32767, 160}, Case{8192, 130}, Case{24575, 150}}) {
        Fixture f;
        int h = f.handle(63);
        ASSERT_GE(h, 0);
        f->controls.Fx.ReglerSetWert(h, c.value);
        EXPECT_EQ(SetRegler(*f, h), -1);
        EXPECT_EQ(f->mix.Settings.Tempo, c.tempo) << "value " << c.value;
        EXPECT_TRUE(f.engine.Called("ASetPitch(" + std::to_string(315 * (c.tempo - 120)) + ")")) << c.value;
        EXPECT_GT(f->transport.TimeDisplayHold, 0u);
    }
}

TEST(SetRegler, MasterVolumeMirrorsAndTrackVolumeActs) {
    Fixture f;
    f->controls.Fx.ReglerSetWert(f.handle(61), 30000);
    SetRegler(*f, f.handle(61));
    EXPECT_EQ(f->screen.State(R_MASTER2), 30000);
    EXPECT_EQ(f->start.MasterVolume, 30000);
    EXPECT_TRUE(f.engine.Called("ALautSet(30000)"));
    f->controls.Fx.ReglerSetWert(f.handle(270), 5000);
    SetRegler(*f, f.handle(270));
    EXPECT_EQ(f->mix.Settings.TrackVolume[0], 5000);
    EXPECT_TRUE(f.engine.WaveParamSet(WaveParam::TrackVolume, 0, 5000));
}

TEST(SetRegler, DraggingTheScrollSliderMovesTheView) {
    Fixture f;
    f->start.ActivationComplete = true;
    // Horizontal: value 0 puts the (pictureless, zero-size) knob at the left end, (100, 600);
    // drag it 550 pixels right.
    InputEvent down{InputEvent::MouseDown, 1, 0, 100, 600, 0};
    InputEvent move{InputEvent::MouseMove, 1, 0, 650, 600, 0};
    InputEvent up{InputEvent::MouseUp, 1, 0, 650, 600, 0};
    for (const InputEvent& e : {down, move, up}) DispatchEvent(*f, e);
    int v = f->controls.Fx.ReglerGetWert(f.handle(77));
    EXPECT_NEAR(v, 550 * 32767 / 1100, 40);
    EXPECT_EQ(f->arrangement.RequestedFirstBar, int(std::nearbyint(v * 977.0 / 32767.0)));
    EXPECT_GT(f->arrangement.RequestedFirstBar, 400);
}

TEST(Sliders, MoreSlidersThanSlotsLeaveTheRestWithout) {
    Fixture f;
    for (int n = 400; n < 470; ++n) f.add(n, 1, 0, 0, 20, 120, 0);
    ReglerAktivieren(*f);
    int with = 0, without = 0;
    for (int n = 400; n < 470; ++n) (f.handle(n) >= 0 ? with : without)++;
    EXPECT_EQ(with + 4, kSliderSlots);  // objects 61, 63, 77 and 270 come first; 660 finds no slot
    EXPECT_EQ(without, 70 - with);
    SetSliderAndState(*f, H_HFILTER, 123);  // no slider: only the state
    EXPECT_EQ(f->screen.State(H_HFILTER), 123);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

// The tempo slider as on screen: horizontal, 120 wide; 140 BPM in the middle. The fake engine has
// no pictures, so the knob is a line a pixel wide.
struct TempoSlider : test::TestProgram {
    TempoSlider() {
        p->start.ActivationComplete = true;
        p->start.IntroRunning = false;
        Screen& s = p->screen;
        s.SceneMask = 1;
        s.HighestObject = 100;
        ScreenObject& o = s.Objects[R_TEMPO];
        o.Kind = kRegler;
        o.Scenes = 1;
        o.Coords[0] = 1000;
        o.Coords[1] = 10;
        o.Coords[8] = 120;
        o.Coords[9] = 16;
        o.State = 16384;
        o.KnobPicture = -1;
        ReglerAktivieren(*p);
    }
    int handle() { return p->screen.Objects[R_TEMPO].SliderHandle - 1; }
    int knobLeft() {
        const ReglerStruct& r = p->controls.Fx.Slot(handle());
        return int(std::lround(r.ZielXPos + r.RHintergrundBreite - r.RKopfBreite - r.RAktWert / r.WertProPixel));
    }
    void click(int x) {
        DispatchEvent(*p, {InputEvent::MouseDown, 1, 0, x, 18, 0});
        DispatchEvent(*p, {InputEvent::MouseUp, 1, 0, x, 18, 0});
    }
};

TEST(SetRegler, AClickBesideTheTempoKnobStepsOneBeatPerMinute) {
    TempoSlider t;
    ASSERT_GE(t.handle(), 0);
    // At the right end: faster, one beat per minute a click, up to the end (where the knob is
    // under the pointer) and no further.
    int expected = t->mix.Settings.Tempo;
    for (int i = 0; i < 25; ++i) {
        t.click(1120);
        expected = std::min(expected + 1, 160);
        ASSERT_EQ(t->mix.Settings.Tempo, expected) << "click " << i + 1 << " to the right";
    }
    // Left of the knob: slower, down to the other end.
    for (int i = 0; i < 45; ++i) {
        t.click(1000);
        expected = std::max(expected - 1, 120);
        ASSERT_EQ(t->mix.Settings.Tempo, expected) << "click " << i + 1 << " to the left";
    }
}

TEST(SetRegler, AfterADragTheTempoKnobSitsAtTheTempoShown) {
    TempoSlider t;
    // Drag the knob a few pixels; wherever it ends, it shows the tempo the mix got, and a click
    // beside it then steps exactly one beat per minute.
    for (int dx : {3, 7, -5, 11}) {
        int x = t.knobLeft();
        DispatchEvent(*t, {InputEvent::MouseDown, 1, 0, x, 18, 0});
        DispatchEvent(*t, {InputEvent::MouseMove, 1, 0, x + dx, 18, 0});
        DispatchEvent(*t, {InputEvent::MouseUp, 1, 0, x + dx, 18, 0});
        int tempo = t->mix.Settings.Tempo;
        EXPECT_EQ(t->screen.State(R_TEMPO), int(std::lround((tempo - 120) * 32767.0 / 40.0))) << dx;
        t.click(1120);
        EXPECT_EQ(t->mix.Settings.Tempo, tempo + 1) << dx;
    }
}

}  // namespace
}  // namespace nubo
