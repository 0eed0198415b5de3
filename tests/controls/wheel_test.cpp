#include <gtest/gtest.h>

#include "controls/sliders.h"
#include "dispatch/input.h"
#include "platform/scripted_platform.h"
#include "program/objects.h"
#include "arrangement/arrangement_fixture.h"

namespace nubo {
namespace {

// The main screen with the tempo knob (63) and the tracks at (100, 200), the mixer with track 1's
// fader (270), and the browser showing ten rows of loops.
struct Wheel : test::ArrangementProgram {
    Wheel() {
        Screen& s = p->screen;
        s.SceneMask |= 8;
        s.HighestObject = 700;
        slider(63, 1, 1000, 40, 20, 120, 16384);
        slider(270, 8, 1100, 40, 20, 120, 26800);
        ReglerAktivieren(*p);
        p->library.GroupListEnd.fill(0);
        lastPosition = 0;
        for (int k = 0; k < 40; ++k) AddSample(100 + k, 1, 6);  // four 300-pixel buttons a row
        p->library.GroupListEnd.fill(lastPosition);
        p->library.GroupListEnd[0] = 0;
        SButt(*p, 0);
    }
    void slider(int n, int scenes, int x, int y, int w, int h, int state) {
        ScreenObject& o = p->screen.Objects[size_t(n)];
        o.Kind = kRegler;
        o.Scenes = uint16_t(scenes);
        o.Coords[0] = int16_t(x), o.Coords[1] = int16_t(y), o.Coords[8] = int16_t(w), o.Coords[9] = int16_t(h);
        o.State = state;
        o.KnobPicture = -1;
    }
    void turn(int x, int y, int dx, int dy, int shift = 0) {
        InputEvent e;
        e.kind = InputEvent::Wheel;
        e.x = x, e.y = y, e.wheelX = dx, e.wheelY = dy, e.shift = shift;
        DispatchEvent(**this, e);
    }
    // What a wheel may move, to see that a turn moved only what lies under the pointer.
    std::array<int, 4> moved() {
        return {p->mix.Settings.Tempo, p->mix.Settings.TrackVolume[0], p->arrangement.FirstVisibleBar,
                p->library.Browser.FirstRow};
    }
};

TEST(Wheel, EachTargetMovesByItsStepAndNothingElseMoves) {
    struct Case {
        const char* where;
        int x, y, dx, dy, shift;
        std::array<int, 4> expected;  // tempo, track 1 volume, first bar, first browser row
    };
    const Case cases[] = {
        {"tempo knob, two notches up", 1010, 90, 0, 2, 0, {142, 26800, 0, 0}},
        {"tempo knob, one down", 1010, 90, 0, -1, 0, {139, 26800, 0, 0}},
        {"fader, one notch up", 1110, 90, 0, 1, 0, {140, 31800, 0, 0}},
        {"fader, fine", 1110, 90, 0, -1, kShift, {140, 26300, 0, 0}},
        {"tracks, three notches down", 300, 300, 0, -3, 0, {140, 26800, 3, 0}},
        {"tracks, touchpad sideways", 300, 300, 2, 0, 0, {140, 26800, 2, 0}},
        {"tracks, up at the start", 300, 300, 0, 4, 0, {140, 26800, 0, 0}},
        {"browser, two rows down", 300, 850, 0, -2, 0, {140, 26800, 0, 2}},
        {"nowhere", 5, 5, 0, -3, 0, {140, 26800, 0, 0}},
    };
    for (const Case& c : cases) {
        Wheel w;
        w.turn(c.x, c.y, c.dx, c.dy, c.shift);
        EXPECT_EQ(w.moved(), c.expected) << c.where;
    }
}

TEST(Wheel, TheTempoKnobStopsAtItsEndsAndTheEngineFollows) {
    Wheel w;
    w.turn(1010, 90, 0, 30);
    EXPECT_EQ(w->mix.Settings.Tempo, 160);
    EXPECT_TRUE(w.engine.Called("ASetPitch(" + std::to_string(315 * 40) + ")"));
    EXPECT_TRUE(w->arrangement.Modified);
}

TEST(Wheel, TouchpadFractionsAddUpToWholeNotches) {
    auto events = ScriptedPlatform::Parse(
        "wheel:10:20:0:0.4,wheel:10:20:0:0.4,wheel:10:20:0:0.4,wheel:10:20:0:-0.3,wheel:10:20:0:-0.8,wheel:10:20:1:0");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].wheelY, 1);  // 1.2: one notch, 0.2 kept
    EXPECT_EQ(events[1].wheelY, -1);  // the other way starts afresh: -1.1
    EXPECT_EQ(events[2].wheelX, 1);
    EXPECT_EQ(events[0].x, 10);
    EXPECT_EQ(events[0].y, 20);
}

}  // namespace
}  // namespace nubo
