#include "dispatch/wheel.h"

#include <algorithm>
#include <cstdlib>

#include "arrangement/view.h"
#include "controls/sliders.h"
#include "dispatch/set_regler.h"
#include "library/browser.h"
#include "platform/platform.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

constexpr int kFineDivisor = 10;  // Shift: a tenth of a step

// One notch is one step of the slider (a press beside its knob); the tempo knob steps one BPM.
void turnSlider(Program& p, int handle, int notches, bool fine) {
    Controls& c = p.controls;
    int obj = c.SliderObjects[size_t(handle)];
    if (obj == R_TEMPO) {
        int tempo = std::clamp(p.mix.Settings.Tempo + notches, 120, 160);
        if (tempo == p.mix.Settings.Tempo) return;
        SetSliderAndState(p, obj, TempoSliderValue(tempo));
    } else {
        int step = c.Fx.Slot(handle).RAddWert;
        if (fine) step = std::max(1, step / kFineDivisor);
        int before = c.Fx.ReglerGetWert(handle);
        int value = std::clamp(before + notches * step, 0, 32767);
        if (value == before) return;
        SetSliderAndState(p, obj, value);
    }
    SetRegler(p, handle);
}

void scrollBars(Program& p, int bars) {
    Arrangement& a = p.arrangement;
    int before = a.FirstVisibleBar;
    a.FirstVisibleBar = std::clamp(before + bars, 0, kLastFirstBar);
    UpdateRuler(p);  // the bar numbers and the scroll slider follow
    a.RequestedFirstBar = a.FirstVisibleBar;
    if (a.FirstVisibleBar != before) ZSpuren(p);
}

// The tracks and the bar ruler above them, in window pixels.
bool overTracks(const Program& p, int x, int y) {
    if (!IsSceneVisible(p, kSceneHaupt)) return false;
    const ViewGeometry& v = p.arrangement.View;
    if (!v.HasArea || v.Matrix) return false;
    int top = v.RulerH > 0 ? std::min(v.ViewY, v.RulerY + p.start.OriginY) : v.ViewY;
    int bottom = v.ViewY + 16 * (v.TrackHeight + v.TrackGap);
    return x >= v.ViewX && x < v.ViewX + kVisibleBars * v.PixelsPerBar && y >= top && y < bottom;
}

bool overBrowser(const Program& p, int x, int y) {
    if (!IsSceneVisible(p, kSceneSound)) return false;
    const auto& c = p.screen.Objects[P_BROWSER].Coords;
    x -= p.start.OriginX;
    y -= p.start.OriginY;
    return x >= c[0] && y >= c[1] && x <= c[0] + c[8] && y <= c[1] + c[9];
}

}  // namespace

void WheelCommand(Program& p, const InputEvent& e) {
    const Startup& st = p.start;
    if (!st.ActivationComplete || st.ShuttingDown || p.screen.StudioBusy || p.screen.InfoPictureShown) return;
    // A mouse with one wheel scrolls sideways with Shift; a touchpad scrolls sideways by itself.
    int along = e.wheelY != 0 ? e.wheelY : e.wheelX;
    int handle = SliderAt(p, e.x, e.y);
    if (handle >= 0) {
        turnSlider(p, handle, along, e.shift & kShift);
    } else if (overTracks(p, e.x, e.y)) {
        scrollBars(p, e.wheelX - e.wheelY);  // down or right: later bars
    } else if (overBrowser(p, e.x, e.y)) {
        for (int n = 0; n < std::abs(e.wheelY); ++n) BrowserRowStep(p, e.wheelY > 0 ? -1 : 1);
    }
}

}  // namespace nubo
