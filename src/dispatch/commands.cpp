// The commands of the screen objects: scenes and panels, transport, the group and track buttons,
// track modes, the info picture, help, eraser, new mix, minimise and quit, and the drops of a
// dragged sample on the studio buttons.
#include "dispatch/commands.h"

#include <cmath>

#include "arrangement/editing.h"
#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "dispatch/follow_ups.h"
#include "dispatch/help_prompt.h"
#include "dispatch/input.h"
#include "dispatch/scene_activation.h"
#include "dispatch/shutdown.h"
#include "library/browser.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "dispatch/mix_commands.h"
#include "mixfile/undo.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/recording.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "screen/window.h"
#include "studios/effects.h"
#include "studios/hyper_recording.h"
#include "studios/hyper_sounds.h"
#include "studios/results.h"
#include "studios/sequencer.h"
#include "studios/time_stretch.h"

namespace nubo {

namespace {

// The info button's states besides on and off: it shows its alternate look without counting as lit.
constexpr int kInfoDropped = 3;   // a dragged sample was let go on it
constexpr int kInfoClicked = 12;  // clicked: the information picture toggles

// While playing, a track mode change keeps the engine's pointer hidden this long (ms).
constexpr uint32_t kPointerRestAfterTrackMode = 7000;

// Each run of track buttons counts up by track; the commands below step through them by offset.
static_assert(A_L16 - A_L1 == 15 && A_R16 - A_R1 == 15 && A_ML16 - A_ML1 == 15 && A_MR16 - A_MR1 == 15);
// These asserts keep B_TRACK1..B_TRACKREC and A_ML1..A_MR16 single contiguous ranges, which
// OKlick's range tests and trackModeButton's offset arithmetic rely on.
static_assert(A_MR1 == A_ML16 + 1 && B_TRACKREC == B_TRACK16 + 1 && B_TRACK16 - B_TRACK1 == 15);
static_assert(G_GROUP10 - G_GROUP1 == 9);
static_assert(L_VOLUME - L_FILTER == 4 && L_HVOLUME - L_HFILTER == 3);

// Only state 1 counts as lit, so the info button's states 3 and 12 read as off.
bool on(const Program& p, int obj) { return p.screen.State(obj) == 1; }
void off(Program& p, int obj) { p.screen.SetState(obj, 0); }

// With no hyper take running, playback stops and the main scene comes back. During a take, the
// take is ended, stopping first. Either way all three studio buttons go dark.
void closeStudio(Program& p, int onr) {
    off(p, onr);
    BlendFertig(p);
    if (HyperRecordingPhase(p) == 0) {
        AllStop(p, StopKind::Taste);
        p.engine.ADSoff();
        SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Follow);
    } else {
        EndHyperTake(p, true);
    }
    for (int obj : {B_HYPER, B_PADS, B_EFFECTS}) off(p, obj);
}

// The end of the arrangement: the latest end of a placed sample whose sample is available.
int arrangementEnd(const Program& p) {
    // Leaves out the special track and placed samples whose number is outside 1..kSampleSlots-1 or
    // has no source. Each remaining sample ends at Position + Bars * kTicksPerBar. An empty
    // arrangement gives 0.
    int end = 0;
    for (int track = 0; track < kSpecialTrack; ++track) {
        const Track& t = p.arrangement.Tracks[size_t(track)];
        for (int i = 0; i < t.Count; ++i) {
            const PlacedSample& s = t.Events[size_t(i)];
            if (s.SampleNo <= 0 || s.SampleNo >= kSampleSlots || p.library.Samples.Source[size_t(s.SampleNo)] == 0) continue;
            end = std::max(end, s.Position + p.library.Samples.Bars[size_t(s.SampleNo)] * kTicksPerBar);
        }
    }
    return end;
}

// A track's pan from its L (A) and R (B) buttons.
int trackMode(bool a, bool b) { return a && b ? kPanBoth : a ? kPanLeft : b ? kPanRight : kPanSilent; }

// Each track has L and R buttons on both the main screen and the mixer. The clicked one's state is
// copied to its twin, which fades only if the twin's scene is visible. For onr = A_R1 + 3: base
// A_R1, t = 3, mirror A_MR1 + 3. The pan is then read from the main-screen pair, which the copy
// keeps equal to the mixer pair, and the mix is marked modified only when the pan changes.
void trackModeButton(Program& p, int onr) {
    Screen& s = p.screen;
    bool mainScreen = onr <= A_R16;
    int base = mainScreen ? (onr <= A_L16 ? A_L1 : A_R1) : (onr <= A_ML16 ? A_ML1 : A_MR1);
    int t = onr - base;
    if (t < 0 || t > 15) return;
    bool isA = base == A_L1 || base == A_ML1;
    int mirror = mainScreen ? (isA ? A_ML1 : A_MR1) + t : (isA ? A_L1 : A_R1) + t;
    int state = s.State(onr);
    s.SetState(mirror, state);
    if (IsSceneVisible(p, mainScreen ? kSceneMixer : kSceneHaupt)) {
        if (state == 1) FadeIn(p, mirror);
        else FadeOut(p, mirror);
    }
    int mode = trackMode(s.State(A_L1 + t) == 1, s.State(A_R1 + t) == 1);
    if (p.mix.Settings.Pan[size_t(t)] != mode) p.arrangement.Modified = true;
    p.mix.Settings.Pan[size_t(t)] = int16_t(mode);
    // Only clicks on the main screen, and only while playing, hide the engine's pointer.
    if (mainScreen && p.transport.Playing) TriggerMaus(p, kPointerRestAfterTrackMode);
    p.engine.AMitte(t, mode);
}

void startPlay(Program& p, bool loop) {
    const int buttons[] = {B_PLAY, B_LOOP};
    // Play is always lit; loop is lit only for a loop start. LoopOn is set before PlayInit reads
    // it.
    for (int i = 0; i < (loop ? 2 : 1); ++i) {
        p.screen.SetState(buttons[i], 1);
        FadeIn(p, buttons[i]);
    }
    BlendFertig(p);
    p.transport.LoopOn = loop;
    WaitCursor(p);
    SampiAus(p);
    PlayInit(p, PlayStart::Normal);
}

// A dragged library sample may go to the studios unless it belongs to the special track.
bool dropAccepted(Program& p, int sample) {
    // A number inside the special track's range (NumberRanges[2]) stops playback and shows a
    // refusal. A range with Last 0 refuses nothing. A sample number of 0 or less is refused
    // without a message.
    const NumberRange& r = p.library.NumberRanges[2];
    if (r.Last > 0 && sample >= r.First && sample <= r.Last) {
        AllStop(p, StopKind::Normal);
        p.dialogs.MsgBox(p.Text(M_DROP_REFUSED), p.Text(M_DROP_REFUSED_T), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return sample > 0;
}

// The commands of OKlick, one per object or run of objects.

void hyperButton(Program& p) {
    // Opening one studio darkens the other two studio buttons. With hyper lit, a visible
    // time-stretch panel is closed.
    SzeneAktivieren(p, Scene::Matrixbild, SceneChange::Follow);
    off(p, B_PADS);
    off(p, B_EFFECTS);
    if (on(p, B_HYPER) && IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Close);
}

void padsButton(Program& p) {
    SzeneAktivieren(p, Scene::Padbild, SceneChange::Follow);
    off(p, B_HYPER);
    off(p, B_EFFECTS);
    if (on(p, B_PADS) && IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Close);
}

void effectsButton(Program& p) {
    Screen& s = p.screen;
    // DrawDepth stays raised across all the scene changes below and is lowered only at the end.
    ++s.DrawDepth;
    SzeneAktivieren(p, Scene::Effektbild, SceneChange::Follow);
    off(p, B_HYPER);
    off(p, B_PADS);
    // The effects studio closes the mixer and time-stretch panels only while no effect sample is
    // set.
    if (on(p, B_EFFECTS) && Trim(p.studios.EffectSampleName).empty()) {
        if (IsSceneVisible(p, kSceneMixer)) SzeneAktivieren(p, Scene::Mixerbild, SceneChange::Close);
        if (IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Close);
    }
    --s.DrawDepth;
}

void mixerButton(Program& p) {
    BlendFertig(p);
    SzeneAktivieren(p, Scene::Mixerbild, SceneChange::Follow);
    if (on(p, B_MIXER) && IsSceneVisible(p, kSceneMatrix)) SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Close);
}

void stretchButton(Program& p) {
    BlendFertig(p);
    SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Follow);
    // Time stretch needs the main scene: if it is not visible it is activated, then stretch
    // playback starts.
    if (on(p, B_STRETCH) && !IsSceneVisible(p, kSceneHaupt)) SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Close);
    if (on(p, B_STRETCH)) StretchPlay(p, StretchStart::Alt);
}

void applyButton(Program& p) {  // the marked loops converted to the song's tempo
    BlendFertig(p);
    StartBatchConversion(p);
}

void stretchCloseButton(Program& p) {
    Effektstop(p, EffectStop::Immer);
    off(p, B_TSCLOSE);
    BlendFertig(p);
    SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Close);
}

void mixerCloseButton(Program& p) {
    off(p, B_MIXCLOSE);
    BlendFertig(p);
    SzeneAktivieren(p, Scene::Mixerbild, SceneChange::Close);
}

void infoButton(Program& p) {
    Screen& s = p.screen;
    BlendFertig(p);
    FadeToAlternate(p, B_INFO);
    // State 12 is set after the fade to the alternate look. A shown info picture is hidden. A
    // shown drag picture is only removed. Otherwise the info picture appears.
    s.SetState(B_INFO, kInfoClicked);
    if (s.InfoPictureShown) HideInfoPicture(p);
    else if (DragPictureShown(p)) SampiAus(p);
    else {
        SampiAus(p);
        ShowInfoPicture(p);
    }
}

// The effect as it sounds now becomes a user sample, shown marked in its group.
void effectSaveButton(Program& p) {
    BlendFertig(p);
    int sample = TimeEffektSave(p, ResultKind::Effekt);
    if (sample > 0) ShowStudioResult(p, sample, true);
}

void minimiseButton(Program& p) {
    p.platform.MinimiseWindow();
    FadeOut(p, B_MINIMISE);
    off(p, B_MINIMISE);
}

void loopButton(Program& p) {
    Transport& t = p.transport;
    // When playing and the loop button is not lit, both buttons go passive and playback stops.
    // Otherwise any playback stops and a loop run starts.
    if (t.Playing && !on(p, B_LOOP)) {
        off(p, B_PLAY);
        off(p, B_LOOP);
        ShowPassive(p, B_PLAY);
        ShowPassive(p, B_LOOP);
        AllStop(p, StopKind::Normal);
    } else {
        if (t.Playing) AllStop(p, StopKind::Normal);
        startPlay(p, true);
    }
}

void playButton(Program& p) {
    if (p.transport.Playing) {
        off(p, B_PLAY);
        ShowPassive(p, B_PLAY);
        AllStop(p, StopKind::Normal);
    } else {
        startPlay(p, false);
    }
}

void stopButton(Program& p, int onr) {
    // Setting PressedObject lets OUpKlick fade this button on its release. A running voice take is
    // ended before AllStop, and the hyper take is finished afterwards without stopping again.
    p.screen.PressedObject = onr;
    if (IsSceneVisible(p, kSceneMatrix) && on(p, B_HPLAY)) {
        FadeOut(p, B_HPLAY);
        off(p, B_HPLAY);
    }
    BlendFertig(p);
    if (HyperRecordingPhase(p) > 0) p.engine.EndVoiceTake();
    AllStop(p, StopKind::Taste);
    p.engine.ADSoff();
    if (HyperRecordingPhase(p) > 0) EndHyperTake(p, false);
}

void startButton(Program& p) {
    Transport& t = p.transport;
    p.screen.PressedObject = B_START;
    BlendFertig(p);
    // The countdown test must come before TaktAufNull. If a restart was counting, the countdown is
    // set to kRestartStopping during AllStop, then to kRestartSteps + 1 so the restart falls due
    // at the next timer step, and the play button is lit again.
    bool restartPending = t.Playing && RestartCounting(t);
    TaktAufNull(p);
    RotPlayRestart(p);
    TaktAufNullShown(p);
    if (restartPending) {
        t.RestartCountdown = kRestartStopping;
        AllStop(p, StopKind::Normal);
        t.RestartCountdown = kRestartSteps + 1;  // due at the next timer step
        FadeIn(p, B_PLAY);
        if (t.LoopOn) ShowActive(p, B_LOOP);
    }
}

// The end button shows the arrangement's last bars: its end stands kBarsBeforeEnd bars into the
// view, the view starting on a whole bar.
constexpr int kBarsBeforeEnd = 12;

void endButton(Program& p) {
    p.screen.PressedObject = B_END;
    BlendFertig(p);
    constexpr int lead = kBarsBeforeEnd * kTicksPerBar;
    int end = arrangementEnd(p);
    // An end at 40 bars puts bar 28 first. An end of 12 bars or less shows bar 0. A fractional
    // result is rounded to a whole bar.
    int bar = end <= lead ? 0 : int(std::nearbyint((end - lead) / double(kTicksPerBar)));
    p.arrangement.FirstVisibleBar = p.arrangement.RequestedFirstBar = bar;
    p.arrangement.View.OriginTick = BarTick(bar);
    p.transport.RedBar = bar;
    RotPlayRestart(p);
    UpdateRuler(p);
    AlleSpurenNeu(p);
    ZSpuren(p);
}

// The arrangement's step buttons; their twins in the time-stretch panel step without a press look.
void stepButton(Program& p, int onr) {
    // Only B_RIGHT and B_LEFT take a press look. The panel twins step the same way.
    if (onr == B_RIGHT || onr == B_LEFT) {
        p.screen.PressedObject = onr;
        BlendFertig(p);
    }
    p.transport.Aids.StepMovesRedBar = true;
    if (onr == B_RIGHT || onr == P_STEPRIGHT) StepRight(p);
    else StepLeft(p);
}

// The disk button: its menu offers load, save, import and export.
void diskButton(Program& p) {
    Screen& s = p.screen;
    off(p, B_DISK);
    WaitCursor(p);
    BlendFertig(p);
    AllStop(p, StopKind::Normal);
    FadeOut(p, B_DISK);
    const auto& c = s.Objects[B_DISK].Coords;
    // The menu opens under the button: its left edge, its top plus its height, plus the window
    // origin.
    ShowDiskMenu(p, c[0] + p.start.OriginX, c[1] + c[9] + p.start.OriginY);
    ZeigeWindow(p);
}

void newButton(Program& p) {
    off(p, B_NEW);
    BlendFertig(p);
    SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Follow);
    for (int obj : {B_HYPER, B_PADS, B_EFFECTS}) off(p, obj);
    NewMix(p, NewMixKind::Ask);
    FadeOut(p, B_NEW);
}

void eraserButton(Program& p, bool wasErasing) {
    Screen& s = p.screen;
    if (wasErasing) {
        FadeOut(p, B_ERASER);
        off(p, B_ERASER);
        s.EraseMode = false;
        DefaultCursor(p);
    } else {
        // The arrangement is saved for undo before erasing starts.
        SaveUndo(p);
        s.EraseMode = true;
        FadeToAlternate(p, B_ERASER);
        s.SetState(B_ERASER, 1);
        EraseCursor(p);
    }
}

// The hyper generator's sound field is a button: its lit look would cover the name, so it goes
// back at once.
void hyperSoundField(Program& p) {
    BlendFertig(p);
    ShowHyperMenu(p);
    off(p, T_HYPSOUND);
    ShowPassive(p, T_HYPSOUND);
    ShowHyperSound(p);
}

void hyperPlayButton(Program& p) {
    // A lit play button starts matrix playback afresh; otherwise all sound stops.
    if (on(p, B_HPLAY)) {
        MatrixPlay(p, MatrixStart::Neu, 0);
    } else {
        AllStop(p, StopKind::Taste);
        p.engine.ADSoff();
    }
}

void hyperStopButton(Program& p) {
    WaitCursor(p);
    AllStop(p, StopKind::Taste);
    p.engine.ADSoff();
    ClearMarksAndRedraw(p);
    BlendFertig(p);
    off(p, B_HSTOP2);
    FadeOut(p, B_HSTOP2);
    DefaultCursor(p);
}

void hyperRecordButton(Program& p) {
    if (HyperRecordingPhase(p) == 0) StartHyperTake(p);
    else EndHyperTake(p, true);
}

void patternButton(Program& p, int onr) {
    PatternSelected(p, onr);
    p.screen.PressedObject = onr;
}

void chainButton(Program& p, int onr) {
    // The chain button is held as pressed only when the toggle reports no change.
    if (!PatternChainToggled(p, onr)) p.screen.PressedObject = onr;
}

void groupButton(Program& p, int onr) {
    ClearMarksAndRedraw(p);
    p.screen.LastGroupButton = onr;
    AktiviereGruppe(p, onr, true, GroupChoice::Normal);
}

void trackButton(Program& p, int onr) {
    Screen& s = p.screen;
    if (p.transport.RecordMode) AllStop(p, StopKind::Normal);
    // B_TRACKREC selects the special track; the others select 0..15. TrackButton stores the button
    // offset plus one, 0 meaning none: TrackButton 3 names B_TRACK1 + 2 as the previous button,
    // which goes dark only if it differs from the new one.
    s.Spur = onr == B_TRACKREC ? kSpecialTrack : onr - B_TRACK1;
    int previous = s.TrackButton + B_TRACK1 - 1;
    if (s.TrackButton != 0 && previous != onr) {
        FadeOut(p, previous);
        off(p, previous);
    }
    s.TrackButton = onr - B_TRACK1 + 1;
}

bool isGroupButton(int onr) { return (onr >= G_GROUP1 && onr <= G_GROUP10) || (onr >= G_GROUP11 && onr <= G_GROUP18); }
bool isTrackModeButton(int onr) {
    return (onr >= A_L1 && onr <= A_L16) || (onr >= A_R1 && onr <= A_R16) || (onr >= A_ML1 && onr <= A_MR16);
}
bool isEffectLed(int onr) {
    return (onr >= L_FILTER && onr <= L_VOLUME) || (onr >= L_HFILTER && onr <= L_HVOLUME) || onr == L_FXLOOP;
}

}  // namespace

void StartHyperTake(Program& p) {
    AllStop(p, StopKind::Taste);
    p.engine.ADSoff();
    StartHyperRecording(p);
}

void EndHyperTake(Program& p, bool stopFirst) {
    if (stopFirst) {
        p.engine.EndVoiceTake();
        AllStop(p, StopKind::Taste);
        p.engine.ADSoff();
    }
    // The library is updated only when the take produced a sample number above 0.
    if (FinishHyperRecording(p) > 0) {
        SetPixelWidths(p);
        RebuildImportOrder(p);
        sorting(p, false);
    }
    // The browser shows the takes' sound group 11, which the second row's first button holds: the
    // ninth button of the first row shows group 9 and would hide the new sample.
    AktiviereGruppe(p, G_GROUP11, true, GroupChoice::Normal);
    SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Close);
}

void LeaveEraseMode(Program& p) {
    Screen& s = p.screen;
    if (!s.EraseMode) return;
    s.EraseMode = false;
    FadeOut(p, B_ERASER);
    off(p, B_ERASER);
    DefaultCursor(p);
}

void OKlick(Program& p, int onr, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    // The erase state is read before LeaveEraseMode turns it off. Without it, a click on the
    // eraser could not tell leaving from entering.
    bool wasErasing = s.EraseMode;
    if (onr != 0) {
        DefaultCursor(p);
        LeaveEraseMode(p);
    }
    // PressedObject is cleared before dispatch; only handlers that want their release set it
    // again.
    s.PressedObject = 0;
    switch (onr) {
        case B_HYPER: hyperButton(p); return;
        case B_PADS: padsButton(p); return;
        case B_EFFECTS: effectsButton(p); return;
        case B_MIXER: mixerButton(p); return;
        case B_STRETCH: stretchButton(p); return;
        case L_TSLOOP: StretchLoopClicked(p); return;
        case B_METRO: MetronomeClicked(p); return;
        case B_APPLY: applyButton(p); return;
        case B_TSCLOSE: stretchCloseButton(p); return;
        case B_MIXCLOSE: mixerCloseButton(p); return;
        case B_INFO: infoButton(p); return;
        case B_FXSAVE: effectSaveButton(p); return;
        case B_HYPBACK: case B_FXBACK: case B_FXCLOSE: case B_HYPCLOSE: closeStudio(p, onr); return;
        case B_QUIT: case B_QUIT2: EndeMeldung(p, onr); return;
        case B_MINIMISE: minimiseButton(p); return;
        case B_HELP: ShowHelpPrompt(p); return;
        case B_LOOP: loopButton(p); return;
        case B_PLAY: playButton(p); return;
        case B_RECORD: RecordButton(p); return;
        case B_STOP: case B_HSTOP: stopButton(p, onr); return;
        case B_START: startButton(p); return;
        case B_END: endButton(p); return;
        case B_RIGHT: case P_STEPRIGHT: case B_LEFT: case P_STEPLEFT: stepButton(p, onr); return;
        case P_SCROLLUP: ScrollUpCommand(p); return;
        case P_SCROLLDOWN: ScrollDownCommand(p); return;
        case B_DISK: diskButton(p); return;
        case B_NEW: newButton(p); return;
        case S_RULER: RulerClick(p, button, shift, x, y); return;
        case B_ERASER: eraserButton(p, wasErasing); return;
        // The hyper generator's scene.
        case B_HPREV: HyperRunter(p); return;
        case B_HNEXT: HyperRauf(p); return;
        case T_HYPSOUND: hyperSoundField(p); return;
        case B_HPLAY: hyperPlayButton(p); return;
        case B_HSTOP2: hyperStopButton(p); return;
        case B_HRECORD: hyperRecordButton(p); return;
        case B_PAT1: case B_PAT2: case B_PAT3: case B_PAT4: patternButton(p, onr); return;
        case B_CHAIN1: case B_CHAIN2: case B_CHAIN3: case B_CHAIN4: chainButton(p, onr); return;
        case B_RESET: MatrixReset(p); return;
        case L_LEGATO: MatrixPlay(p, MatrixStart::Neu, 0); return;
        default: break;
    }
    // The runs of objects.
    if (isGroupButton(onr)) groupButton(p, onr);
    else if (onr >= B_TRACK1 && onr <= B_TRACKREC) trackButton(p, onr);
    else if (isTrackModeButton(onr)) trackModeButton(p, onr);
    else if (isEffectLed(onr)) EffectLedClicked(p, onr);
}

int OUpKlick(Program& p, int onr, int, int, int, int) {
    Screen& s = p.screen;
    HideBalloon(p);
    StopScrollRepeat(p);  // a held step or row button repeats only until it is let go
    // LastKeyTime is set one second after the current time.
    s.LastKeyTime = p.platform.GetClock().Now() + 1000;
    if (s.PressedObject) {
        // The release belongs to the pressed button, wherever it happens.
        if (s.PressedObject != onr) {
            FadeOut(p, s.PressedObject);
            int k = s.Objects[size_t(s.PressedObject)].Kind;
            if (k == kButton || k == kRollOverButton) off(p, s.PressedObject);
        }
        onr = s.PressedObject;
    }
    // Everything below is a drop: without a drag picture the release does nothing more.
    if (!DragPictureShown(p)) return 0;
    if (onr == B_TRASH) {
        p.arrangement.Edit.DropToDelete = true;  // the drag's own release handles it
        return 0;
    }
    if (onr == B_INFO) {
        s.SetState(B_INFO, kInfoDropped);
        FadeToAlternate(p, B_INFO);
        return 0;
    }
    // Drops of a dragged library sample on the studio buttons.
    int target = onr;
    bool sceneChange = true, taken = true;
    // A release over no object is mapped by the drop point. Inside the time-stretch panel, below
    // P_TSDROP's top and between group 1's right edge and group 7's left edge, it goes to stretch
    // with no scene change and is not reported as taken. In the effect scene, above the group row
    // by more than a track height, it goes to effects with no scene change.
    if (target == 0) {
        const DragPictureState& d = p.arrangement.Edit.DragPicture;
        int top = d.Y - p.start.OriginY, left = d.X - p.start.OriginX;
        const auto& group1 = s.Objects[G_GROUP1].Coords;
        if (IsSceneVisible(p, kSceneStretch) && top > s.Objects[P_TSDROP].Coords[1] && left > group1[0] + group1[8] &&
            left < s.Objects[G_GROUP7].Coords[0]) {
            target = B_STRETCH;
            sceneChange = false;
            taken = false;
        } else if (IsSceneVisible(p, kSceneEffect) && top < group1[1] - p.arrangement.View.TrackHeight) {
            target = B_EFFECTS;
            sceneChange = false;
        }
    }
    if (target != B_STRETCH && target != B_HYPER && target != B_PADS && target != B_EFFECTS) return 0;
    SampiAus(p);
    // The dragged sample is used, or the browser's selection if none is dragged.
    int sample = DraggedSample(p) ? DraggedSample(p) : BrowserSelectedSample(p);
    // SofortAus runs only for a release over an object, not for a drop mapped from its position.
    if (onr != 0) SofortAus(p, SofortKind::Normal);
    switch (target) {
        case B_STRETCH:
            AllStop(p, StopKind::Normal);
            if (dropAccepted(p, sample)) DropOnTimeStretchCommand(p, sample, sceneChange);
            break;
        case B_HYPER:
            WaitCursor(p);
            s.SetState(B_HYPER, 1);
            off(p, B_PADS);
            off(p, B_EFFECTS);
            DropOnHyperGenerator(p, sample);
            SzeneAktivieren(p, Scene::Matrixbild, SceneChange::Follow);
            DefaultCursor(p);
            break;
        case B_PADS:
            if (dropAccepted(p, sample)) {
                off(p, B_HYPER);
                s.SetState(B_PADS, 1);
                off(p, B_EFFECTS);
                SzeneAktivieren(p, Scene::Padbild, SceneChange::Follow);
            }
            break;
        case B_EFFECTS:
            if (dropAccepted(p, sample)) {
                WaitCursor(p);
                off(p, B_HYPER);
                off(p, B_PADS);
                s.SetState(B_EFFECTS, 1);
                DropOnEffects(p, sample, sceneChange);
                if (!IsSceneVisible(p, kSceneEffect)) SzeneAktivieren(p, Scene::Effektbild, SceneChange::Follow);
                EffektPlay(p, EffectStart::Neu);
                DefaultCursor(p);
            }
            break;
    }
    EndBrowserDrag(p);
    ShowMixName(p);
    // -1 tells the caller the drop was taken. A drop mapped to stretch by position returns 0.
    return taken ? -1 : 0;
}

}  // namespace nubo
