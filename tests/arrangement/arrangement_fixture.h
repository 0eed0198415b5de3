/*
 * A test program whose main screen and sound-group panel carry fixed object rectangles, so input
 * events at known pixels reach the arrangement and browser code through the real dispatcher. The
 * constructor lays out the screen objects, the number ranges and three one-bar samples before the
 * view is set up; AddSample keeps the display and import orders in step; x and y turn ticks and
 * rows into pixels; event and drag feed DispatchEvent with the fake pointer moved to match.
 */
#pragma once
// A program with the main screen and the sound-group panel shown, laid out like the 1280 layout:
// track area at (100, 200), rows 32 high and 35 apart, 50 pixels a bar, the ruler above it, the
// browser below. Samples 1..3 are one-bar loops of sound group 1 (browser group 0).
#include <string>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "dispatch/input.h"
#include "library/browser.h"
#include "program/program.h"
#include "screen/scenes.h"
#include "support/fakes.h"

namespace nubo::test {

// The four x/y pairs are all set to the same corner, so the rectangle is the same whatever slot
// the screen code reads; scenes is a bit mask matched against SceneMask.
inline void SetObject(Program& p, int n, int scenes, int x, int y, int w, int h) {
    ScreenObject& o = p.screen.Objects[size_t(n)];
    o.Scenes = uint16_t(scenes);
    o.Coords = {int16_t(x), int16_t(y), int16_t(x), int16_t(y), int16_t(x), int16_t(y), int16_t(x), int16_t(y),
                int16_t(w), int16_t(h), 0};
}

struct ArrangementProgram : TestProgram {
    explicit ArrangementProgram(int pixelsPerBar = 50, int trackHeight = 32, int trackPitch = 35) {
        Program& q = *p;
        platform.picture = Image(1280, 960, 0xFF000000u);
        q.start.LayoutWidth = 1280;
        q.start.LayoutHeight = 960;
        q.start.LayoutDivisor = 20;
        q.start.ActivationComplete = true;
        q.start.TempDir = dir;
        q.screen.PixelsPerBar = pixelsPerBar;
        q.screen.TrackHeight = trackHeight;
        q.screen.TrackPitch = trackPitch;
        q.screen.SceneMask = 1 | 2;
        // Tracks span 22 bars and 16 rows; the background starts 20 pixels higher and is a row
        // taller, so it also covers the ruler strip.
        SetObject(q, P_TRACKS, 1, 100, 200, 22 * pixelsPerBar, 16 * trackPitch);
        SetObject(q, P_ARRBG, 1, 100, 180, 22 * pixelsPerBar, 17 * trackPitch);
        SetObject(q, S_RULER, 1 | 32, 100, 180, 22 * pixelsPerBar, 18);
        SetObject(q, P_BROWSER, 2, 0, 800, 1280, 160);
        SetObject(q, P_BUTTONS, 2, 10, 810, 1260, 140);
        q.library.NumberRanges[1] = {"", 10200, 12999};
        q.library.NumberRanges[2] = {"", 7200, 10199};
        for (int n = 1; n <= 3; ++n) AddSample(n, 1, 1);
        // Every group's list ends at position 3, after the three samples, while group 0's list
        // ends at 0 and stays empty.
        q.library.GroupListEnd.fill(3);
        q.library.GroupListEnd[0] = 0;
        InitSampleBlocks(q);
        SetupArrangementView(q, 75);
    }
    void AddSample(int n, int group, int bars) {
        SampleTable& t = p->library.Samples;
        t.SoundGroup[size_t(n)] = int16_t(group);
        t.Bars[size_t(n)] = bars;
        t.PixelWidth[size_t(n)] = bars * p->screen.PixelsPerBar;
        t.Name[size_t(n)] = "Loop " + std::to_string(n);
        t.Name2[size_t(n)] = "Group " + std::to_string(group);
        int pos = ++lastPosition;
        // Each added sample takes the next position in both orders, so sample n sits at position n
        // when samples are added in order from 1.
        p->library.DisplayOrder[size_t(pos)] = p->library.ImportOrder[size_t(pos)] = int16_t(n);
    }
    Track& track(int t) { return p->arrangement.Tracks[size_t(t)]; }
    // 128 ticks a bar: at 50 pixels a bar, tick 256 lies at 100 + 100 = 200.
    int x(int tick) { return 100 + tick * p->screen.PixelsPerBar / 128; }
    // 10 pixels into the row, inside its 32-pixel height: row 2 gives 200 + 70 + 10 = 280.
    int y(int row) { return 200 + row * p->screen.TrackPitch + 10; }

    void event(InputEvent::Kind kind, int button, int shift, int ex, int ey, int key = 0) {
        InputEvent e;
        e.kind = kind;
        e.button = button;
        e.shift = shift;
        e.x = ex;
        e.y = ey;
        e.key = key;
        // The fake pointer matches the event, so code that reads the pointer position sees the
        // same point.
        platform.pointerX = ex;
        platform.pointerY = ey;
        DispatchEvent(*p, e);
    }
    // Press, a few moves on the way, release.
    void drag(int button, int shift, int x0, int y0, int x1, int y1) {
        event(InputEvent::MouseDown, button, shift, x0, y0);
        // Four moves at quarter steps, the last at the release point: 0 to 100 passes 25, 50, 75
        // and 100.
        for (int k = 1; k <= 4; ++k)
            event(InputEvent::MouseMove, button, shift, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        event(InputEvent::MouseUp, button, shift, x1, y1);
    }
    int lastPosition = 0;
};

}  // namespace nubo::test
