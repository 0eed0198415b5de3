// The effects studio: one library sample played by the studio voice through its effect chain,
// its sliders and LEDs sent to the engine, its keyboard choosing the pitch.
#include "studios/effects.h"

#include <optional>

#include "controls/sliders.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "studios/sequencer.h"

namespace nubo {

namespace {

// A slider in the effects scene (obj) and in the hyper generator's scene (hyperObj), both driving
// the same voice parameter.
struct Slider {
    int obj, hyperObj;  // hyperObj 0: the hyper generator has no such slider
    VoiceParam param;
    int led, hyperLed;
};
// Sliders first, then LEDs, in this order: the engine hears every value before the switches.
constexpr Slider kSliders[] = {
    {R_CUTOFF, R_HCUTOFF, kCutOff, L_FILTER, L_HFILTER},
    {R_RESO, R_HCUTOFF + 1, kResonance, L_FILTER, L_HFILTER},
    {R_DRIVE, R_HCUTOFF + 2, kOverDrive, L_FILTER, L_HFILTER},
    {R_FILTVOL, R_HFILTVOL, kFilterVolume, L_FILTER, L_HFILTER},
    {R_ECHOTIME, R_HECHOTIME, kEchoTime, L_ECHO, L_HECHO},
    {R_FEEDBACK, R_HECHOTIME + 1, kFeedBack, L_ECHO, L_HECHO},
    {R_ECHOVOL, R_HECHOVOL, kEchoVolume, L_ECHO, L_HECHO},
    {R_ROBCOLOR, 0, kRobotColor, L_ROBOT, 0},
    {R_ROBVOL, 0, kRobotVolume, L_ROBOT, 0},
    {R_DIST1, R_HDIST1, kDistortion1, L_DIST, L_HDIST},
    {R_DIST2, R_HDIST2, kDistortion2, L_DIST, L_HDIST},
    {R_SAMPVOL, R_HSAMPVOL, kSampleVolume, L_VOLUME, L_HVOLUME},
};
// Some hyper entries above are written as offsets from R_HCUTOFF and R_HECHOTIME; this fails the
// build if the objects are renumbered so those offsets no longer reach the named ends of each run.
static_assert(R_HFILTVOL == R_HCUTOFF + 3 && R_HECHOVOL == R_HECHOTIME + 2);

// An LED's object in each scene and the voice switch it sets; hyperObj 0: the hyper scene has no
// such LED (the robot).
struct Led {
    int obj, hyperObj;
    VoiceParam param;
};
constexpr Led kLeds[] = {
    {L_FILTER, L_HFILTER, kFilterLed}, {L_ECHO, L_HECHO, kEchoLed}, {L_ROBOT, 0, kRoboLed},
    {L_DIST, L_HDIST, kDistortionLed}, {L_VOLUME, L_HVOLUME, kVolLed},
};

// The voice switch for an LED of either scene, or nullopt for any other object (L_FXLOOP among
// them). The hyperObj test keeps object 0 from matching the robot's missing hyper LED.
std::optional<VoiceParam> ledParameter(int obj) {
    for (const Led& l : kLeds)
        if (l.obj == obj || (l.hyperObj && l.hyperObj == obj)) return l.param;
    return std::nullopt;
}

}  // namespace

// Which archive holds a sample of the given source; null for a wave file of its own or none.
const MappedFile* ArchiveOf(const Program& p, int source) {
    // The three extra sources map in order onto consecutive slots from kExtraArchive1
    // (kSourceExtra2 gives kExtraArchive1 + 1), and kSourceExtra4 takes the fourth slot.
    const ArchiveSet& a = p.library.Archives;
    switch (source) {
        case kSourcePartner: return &a.Files[kPartnerArchive];
        case kSourceCache: return &a.Files[kCacheArchive];
        case kSourceExtra1: case kSourceExtra2: case kSourceExtra3:
            return &a.Files[size_t(kExtraArchive1 + (source - kSourceExtra1))];
        case kSourceMain: return &a.Files[kMainArchive];
        case kSourceExtra4: return &a.Files[size_t(kExtraArchive1 + 3)];
        default: return nullptr;
    }
}

bool EffectPlaying(const Program& p) { return p.studios.EffectPlaying; }

// The stretch preview and its metronome are stopped whenever they play. In every case,
// EffectPlaying and the sequencer lights are cleared at the end.
void Effektstop(Program& p, EffectStop kind) {
    bool immer = kind == EffectStop::Immer;
    Studios& fx = p.studios;
    if (fx.StretchPlaying) {  // the time-stretch preview and its metronome
        p.engine.SetVoiceParam(kMetroStop, 0);
        p.engine.RWaveStop();
        if (IsSceneVisible(p, kSceneStretch)) {
            p.screen.SetState(L_TSLOOP, 0);
            ShowPassive(p, L_TSLOOP);
        }
        fx.StretchPlaying = false;
    }
    // Immer stops the voice even when nothing is marked as playing. Otherwise a playing effect
    // stops only while no stretch sample is loaded, so a loaded stretch sample is kept.
    if (p.studios.EffectPlaying || immer)
        if (immer || !StretchLoaded(p)) {
            p.engine.RWaveStop();
            fx.StretchPlaying = false;
        }
    p.studios.EffectPlaying = false;
    ClearSequencerLights(p);
}

// Loads a slot (1 to kSampleSlots - 1) into the studio voice and returns the engine's answer. A
// sample in its own file loads by path; one in an archive loads its offset and byte length from
// that mapped file.
bool LadeEffekt(Program& p, int sample) {
    if (sample < 1 || sample >= kSampleSlots) return false;
    const SampleTable& st = p.library.Samples;
    int source = st.Source[size_t(sample)];
    if (source == kSourceFile) return p.engine.RWaveLaden(st.FilePath[size_t(sample)], 0, nullptr, 0, 0);
    const MappedFile* archive = ArchiveOf(p, source);
    if (!archive) return false;  // any other source: nothing is loaded
    return p.engine.RWaveLaden(st.FilePath[size_t(sample)], 0, archive, st.Offset[size_t(sample)],
                               st.ByteLength[size_t(sample)]);
}

// Slider states reach the engine inverted: state 0 sends 32767, and 32767 sends 0. Outside the
// effects scene, only entries with a hyper object are sent, the robot is forced off and the loop
// is forced on.
void SetSFXRegler(Program& p) {
    const Screen& s = p.screen;
    if (IsSceneVisible(p, kSceneEffect)) {
        for (const Slider& r : kSliders) p.engine.SetVoiceParam(r.param, 32767 - s.State(r.obj));
        for (const Led& l : kLeds) p.engine.SetVoiceParam(l.param, s.State(l.obj));
        p.engine.SetVoiceParam(kLoopMode, s.State(L_FXLOOP));
        return;
    }
    for (const Slider& r : kSliders)
        if (r.hyperObj) p.engine.SetVoiceParam(r.param, 32767 - s.State(r.hyperObj));
    for (const Led& l : kLeds)
        if (l.hyperObj) p.engine.SetVoiceParam(l.param, s.State(l.hyperObj));
    p.engine.SetVoiceParam(kRoboLed, 0);
    p.engine.SetVoiceParam(kLoopMode, 1);
}

// Leaving stretch mode forces a full start (Neu), because the voice no longer holds the effect
// sample.
void EffektPlay(Program& p, EffectStart start) {
    Studios& fx = p.studios;
    if (fx.StretchLoaded) {  // the voice leaves stretch mode before it plays anything else
        Effektstop(p, EffectStop::Immer);
        p.engine.SetVoiceParam(kStretchMode, 0);
        fx.StretchLoaded = false;
        start = EffectStart::Neu;
    }
    // The hyper generator plays its sequence through the voice, with the scene's own effects.
    if (IsSceneVisible(p, kSceneMatrix)) {
        Effektstop(p, EffectStop::Immer);
        p.engine.SetVoiceParam(kTaste, 12);
        SetSFXRegler(p);
        p.engine.MatrixMode();
        // Name 123 with no file: the voice plays the matrix sequence instead of a sample.
        p.engine.RWaveLaden("", 123, nullptr, 0, 0);
        fx.EffectPlaying = true;
        return;
    }
    int key = TastaturGetWert(p);
    fx.EffectKey = key >= 0 ? key : 12;  // no keyboard laid out yet: the sample's own pitch
    // With no sample dropped yet, only the key is remembered.
    if (fx.EffectSample < 1) return;
    Screen& s = p.screen;
    // A loop the user chose earlier is switched back on before the choice between retuning and
    // restarting below.
    if (s.State(L_FXLOOP) == 0 && fx.LoopWanted) {
        s.SetState(L_FXLOOP, 1);
        if (IsSceneVisible(p, kSceneEffect)) ShowActive(p, L_FXLOOP);
    }
    // A running loop changes its pitch without starting over.
    if (fx.EffectPlaying && start == EffectStart::Alt && s.State(L_FXLOOP) != 0) {
        p.engine.SetVoiceParam(kTaste, fx.EffectKey);
        return;
    }
    // Full start: the key and every parameter reach the engine before the sample loads, so it
    // starts with them.
    Effektstop(p, EffectStop::Immer);
    p.engine.SetVoiceParam(kTaste, fx.EffectKey);
    SetSFXRegler(p);
    LadeEffekt(p, fx.EffectSample);
    fx.EffectPlaying = true;
}

// Switches on a known LED that is off, on screen with a fade and in the engine; an LED that is
// already on or unknown is left alone.
void LedAktivieren(Program& p, int led) {
    const std::optional<VoiceParam> param = ledParameter(led);
    if (!param || p.screen.State(led) != 0) return;
    p.screen.SetState(led, 1);
    FadeIn(p, led);
    p.engine.SetVoiceParam(*param, 1);
}

// Sends the LED's current state. The loop LED also records the choice: on retunes or starts the
// sample (Alt), off stops it.
void EffectLedClicked(Program& p, int obj) {
    Screen& s = p.screen;
    if (obj == L_FXLOOP) {
        p.engine.SetVoiceParam(kLoopMode, s.State(L_FXLOOP));
        if (s.State(L_FXLOOP) != 0) {
            p.studios.LoopWanted = true;
            BlendFertig(p);
            EffektPlay(p, EffectStart::Alt);
        } else {
            Effektstop(p, EffectStop::Immer);
            p.studios.LoopWanted = false;
        }
        return;
    }
    if (const std::optional<VoiceParam> param = ledParameter(obj)) p.engine.SetVoiceParam(*param, s.State(obj));
}

void EffectsLoopChoiceOn(Program& p) { p.studios.LoopWanted = true; }

void RestoreStudioLoopChoices(Program& p) { p.studios.LoopWanted = true; }

// A blank or all-space name shows the empty text and plays nothing.
void ShowEffectsSample(Program& p) {
    const std::string& name = p.studios.EffectSampleName;
    if (Trim(name).empty()) {
        Textanzeige(p, "EffektSample", p.Text(M_EFFECT_EMPTY));
        return;
    }
    Textanzeige(p, "EffektSample", name);
    EffektPlay(p, EffectStart::Alt);
}

// Out-of-range slots are ignored. The name joins both name fields, trimmed: "Bass" and "" give
// "Bass". The sample is only shown, not played.
void DropOnEffects(Program& p, int sample, bool) {
    if (sample < 1 || sample >= kSampleSlots) return;
    Studios& fx = p.studios;
    const SampleTable& st = p.library.Samples;
    fx.EffectSample = sample;
    fx.EffectSampleName = Trim(st.Name[size_t(sample)] + " " + st.Name2[size_t(sample)]);
    Textanzeige(p, "EffektSample", fx.EffectSampleName);
}

}  // namespace nubo
