#include "dispatch/set_regler.h"

#include <cstdio>

#include "controls/sample_editor.h"
#include "controls/sliders.h"
#include "dispatch/input.h"
#include "library/browser.h"
#include "playback/transport.h"
#include "program/program.h"
#include "program/units.h"
#include "screen/status_text.h"
#include "studios/effects.h"

namespace nubo {

namespace {

struct EffectSlider {
    int first, last, led;
    const char* params[4];
};

// The studio sliders: which parameter each sends, and the LED that goes on with it.
const EffectSlider kEffectSliders[] = {
    {359, 362, 354, {"CutOff", "Resonance", "OverDrive", "FilterVolume"}},
    {363, 365, 355, {"EchoTime", "FeedBack", "EchoVolume"}},
    {366, 367, 356, {"RobotColor", "RobotVolume"}},
    {368, 369, 357, {"Distortion1", "Distortion2"}},
    {370, 370, 358, {"SampleVolume"}},
    {689, 692, 663, {"CutOff", "Resonance", "OverDrive", "FilterVolume"}},
    {693, 695, 664, {"EchoTime", "FeedBack", "EchoVolume"}},
    {696, 697, 665, {"Distortion1", "Distortion2"}},
    {698, 698, 666, {"SampleVolume"}},
};

// The tempo slider's value for a tempo: where the knob rests, so that the next click beside it
// steps exactly one beat per minute.
int tempoSliderValue(int tempo) { return RoundHalfEven((tempo - 120) * 32767.0 / 40.0); }

}  // namespace

int SetRegler(Program& p, int num) {
    if (num < 0) return 0;
    Controls& c = p.controls;
    int v = c.Fx.ReglerGetWert(num);
    if (v < 0) return -1;
    if (num + 1 == p.screen.QuickRegler) {
        SampleEditorVolume(p, v);
        return -1;
    }
    SofortAus(p, "quickregler");
    int obj = c.SliderObjects[size_t(num)];
    p.screen.SetState(obj, v);
    int u = 32767 - v;
    if (obj == 5) {
        BrowserSliderMoved(p, v);
    } else if (obj == 61 || obj == 660) {
        int other = obj == 61 ? 660 : 61;
        SetSliderAndState(p, other, v);
        p.start.MasterVolume = v;
        p.engine.ALautSet(v);
    } else if (obj == 63) {
        int pitch = RoundHalfEven(v * 12600.0 / 32767.0);
        int tempo = RoundHalfEven((pitch + 37800) * 140.0 / 44100.0);
        p.engine.ASetPitch(315 * (tempo - 120));
        if (p.mix.Settings.Tempo != tempo) p.arrangement.Modified = true;  // a mix setting: saved with the mix
        p.mix.Settings.Tempo = tempo;
        // The knob rests where its tempo lies, so the next click beside it steps exactly one.
        if (tempoSliderValue(tempo) != v) SetSliderAndState(p, 63, tempoSliderValue(tempo));
        char text[32];
        std::snprintf(text, sizeof text, "%3d", tempo);
        Textanzeige(p, "Mix", text + p.Text(177));
        p.transport.TimeDisplayHold = p.platform.GetClock().Now() + 1000;
    } else if (obj == 77) {
        p.arrangement.RequestedFirstBar = RoundHalfEven(v * double(kLastFirstBar) / 32767.0);
    } else if (obj >= 270 && obj <= 285) {
        int track = obj - 270;
        if (p.mix.Settings.TrackVolume[size_t(track)] != v) p.arrangement.Modified = true;
        p.mix.Settings.TrackVolume[size_t(track)] = int16_t(v);
        p.engine.RWaveParam(60 + track, v);
        TriggerMaus(p, 8000);
    } else if (obj == 287) {
        p.engine.ARecInput(v);
    } else if (obj == 310 || obj == 661) {
        SetSliderAndState(p, obj == 310 ? 661 : 310, 16384);
        StretchSliderMoved(p, obj, v);
    } else {
        for (const EffectSlider& e : kEffectSliders) {
            if (obj < e.first || obj > e.last) continue;
            if (p.screen.State(e.led) != 1) LedAktivieren(p, e.led);
            p.engine.REffekt(e.params[obj - e.first], u);
        }
    }
    return -1;
}

}  // namespace nubo
