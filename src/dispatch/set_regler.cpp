#include "dispatch/set_regler.h"

#include <cstdio>
#include <initializer_list>

#include "controls/sample_editor.h"
#include "controls/sliders.h"
#include "dispatch/follow_ups.h"
#include "dispatch/input.h"
#include "library/browser.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "program/units.h"
#include "screen/status_text.h"
#include "studios/effects.h"

namespace nubo {

namespace {

// The parameters of a run of sliders, in the run's order.
struct SliderParams {
    VoiceParam at[4] = {};
    int count = 0;
    constexpr SliderParams(std::initializer_list<VoiceParam> params) {
        for (VoiceParam v : params) at[count++] = v;
    }
};

struct EffectSlider {
    int first, last, led;
    SliderParams params;
};

// The studio sliders: which parameter each sends, and the LED that goes on with it.
constexpr EffectSlider kEffectSliders[] = {
    {R_CUTOFF, R_FILTVOL, L_FILTER, {kCutOff, kResonance, kOverDrive, kFilterVolume}},
    {R_ECHOTIME, R_ECHOVOL, L_ECHO, {kEchoTime, kFeedBack, kEchoVolume}},
    {R_ROBCOLOR, R_ROBVOL, L_ROBOT, {kRobotColor, kRobotVolume}},
    {R_DIST1, R_DIST2, L_DIST, {kDistortion1, kDistortion2}},
    {R_SAMPVOL, R_SAMPVOL, L_VOLUME, {kSampleVolume}},
    {R_HCUTOFF, R_HFILTVOL, L_HFILTER, {kCutOff, kResonance, kOverDrive, kFilterVolume}},
    {R_HECHOTIME, R_HECHOVOL, L_HECHO, {kEchoTime, kFeedBack, kEchoVolume}},
    {R_HDIST1, R_HDIST2, L_HDIST, {kDistortion1, kDistortion2}},
    {R_HSAMPVOL, R_HSAMPVOL, L_HVOLUME, {kSampleVolume}},
};

// A slider finds its parameter by its offset in the run first..last: every run has one per slider.
constexpr bool runsMatchParameters() {
    for (const EffectSlider& e : kEffectSliders) {
        if (e.last - e.first + 1 != e.params.count) return false;
    }
    return true;
}
static_assert(runsMatchParameters());
static_assert(R_VOL16 - R_VOL1 == 15);

// The master volume has a slider on two scenes: both show the same value.
void masterVolumeMoved(Program& p, int obj, int v) {
    SetSliderAndState(p, obj == R_MASTER ? R_MASTER2 : R_MASTER, v);
    p.start.MasterVolume = v;
    p.engine.ALautSet(v);
}

void tempoMoved(Program& p, int v) {
    int tempo = TempoFromSliderValue(v);
    p.engine.ASetPitch(PitchFromTempo(tempo));
    if (p.mix.Settings.Tempo != tempo) p.arrangement.Modified = true;  // a mix setting: saved with the mix
    p.mix.Settings.Tempo = tempo;
    // The knob rests where its tempo lies, so the next click beside it steps exactly one.
    if (TempoSliderValue(tempo) != v) SetSliderAndState(p, R_TEMPO, TempoSliderValue(tempo));
    char text[32];
    std::snprintf(text, sizeof text, "%3d", tempo);
    Textanzeige(p, "Mix", text + p.Text(M_BPM));
    p.transport.TimeDisplayHold = p.platform.GetClock().Now() + 1000;
}

void scrollBarMoved(Program& p, int v) {
    p.arrangement.RequestedFirstBar = RoundHalfEven(v * double(kLastFirstBar) / 32767.0);
}

void trackVolumeMoved(Program& p, int track, int v) {
    if (p.mix.Settings.TrackVolume[size_t(track)] != v) p.arrangement.Modified = true;
    p.mix.Settings.TrackVolume[size_t(track)] = int16_t(v);
    p.engine.RWaveParam(WaveParam::TrackVolume, track, v);
    TriggerMaus(p, 8000);
}

// Source and target tempo of the time stretch: moving one puts the other back to its middle.
void stretchTempoMoved(Program& p, int obj, int v) {
    SetSliderAndState(p, obj == R_SOURCE ? R_TARGET : R_SOURCE, 16384);
    StretchSliderMoved(p, obj, v);
}

// A studio slider sends its parameter (the slider's scale upside down) and lights its effect.
void effectSliderMoved(Program& p, int obj, int v) {
    for (const EffectSlider& e : kEffectSliders) {
        if (obj < e.first || obj > e.last) continue;
        if (p.screen.State(e.led) != 1) LedAktivieren(p, e.led);
        p.engine.SetVoiceParam(e.params.at[obj - e.first], 32767 - v);
    }
}

}  // namespace

int SetRegler(Program& p, int num) {
    if (num < 0) return 0;
    Controls& c = p.controls;
    int v = c.Fx.ReglerGetWert(num);
    if (v < 0) return -1;
    if (num + 1 == p.screen.QuickRegler) {
        SampleEditorVolumeCommand(p, v);
        return -1;
    }
    SofortAus(p, SofortKind::QuickRegler);
    int obj = c.SliderObjects[size_t(num)];
    p.screen.SetState(obj, v);
    if (obj == R_VSCROLL) BrowserSliderMoved(p, v);
    else if (obj == R_MASTER || obj == R_MASTER2) masterVolumeMoved(p, obj, v);
    else if (obj == R_TEMPO) tempoMoved(p, v);
    else if (obj == R_HSCROLL) scrollBarMoved(p, v);
    else if (obj >= R_VOL1 && obj <= R_VOL16) trackVolumeMoved(p, obj - R_VOL1, v);
    else if (obj == R_INPUT) p.engine.ARecInput(v);
    else if (obj == R_SOURCE || obj == R_TARGET) stretchTempoMoved(p, obj, v);
    else effectSliderMoved(p, obj, v);
    return -1;
}

}  // namespace nubo
