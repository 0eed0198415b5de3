// The commands of the screen objects: scenes and panels, transport, the group and track buttons,
// track modes, the info picture, help, eraser, new mix, minimise and quit, and the drops of a
// dragged sample on the studio buttons.
#include "dispatch/commands.h"

#include <cmath>

#include "arrangement/tracks.h"
#include "arrangement/editing.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "mixfile/mix_commands.h"
#include "dispatch/input.h"
#include "library/browser.h"
#include "playback/pointer_aids.h"
#include "playback/transport.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "dispatch/scene_activation.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "program/program.h"
#include "mixfile/undo.h"
#include "dispatch/shutdown.h"
#include "screen/cursors.h"
#include "screen/window.h"
#include "studios/effects.h"

namespace nubo {

namespace {

bool on(const Program& p, int obj) { return p.screen.State(obj) == 1; }
void off(Program& p, int obj) { p.screen.SetState(obj, 0); }

void closeStudio(Program& p, int onr) {
    off(p, onr);
    BlendFertig(p);
    if (HyperRecordingPhase(p) == 0) {
        AllStop(p, "Taste");
        p.engine.ADSoff();
        SzeneAktivieren(p, "Hauptbild", 0);
    } else {
        FinishHyperRecording(p);
    }
    for (int obj : {11, 9, 13}) off(p, obj);
}

// The end of the arrangement: the latest end of a placed sample whose sample is available.
int arrangementEnd(const Program& p) {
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

// Track modes: A on and B on 0, only A 1, only B 2, both off 3.
int trackMode(bool a, bool b) { return a && b ? 0 : a ? 1 : b ? 2 : 3; }

void trackModeButton(Program& p, int onr) {
    Screen& s = p.screen;
    bool mainScreen = onr <= 131;
    int base = mainScreen ? (onr <= 114 ? 99 : 116) : (onr <= 253 ? 238 : 254);
    int t = onr - base;
    if (t < 0 || t > 15) return;
    bool isA = base == 99 || base == 238;
    int mirror = mainScreen ? (isA ? 238 : 254) + t : (isA ? 99 : 116) + t;
    int state = s.State(onr);
    s.SetState(mirror, state);
    if (IsSceneVisible(p, mainScreen ? kSceneMixer : kSceneHaupt)) {
        if (state == 1) FadeIn(p, mirror);
        else FadeOut(p, mirror);
    }
    int mode = trackMode(s.State(99 + t) == 1, s.State(116 + t) == 1);
    if (p.mix.Settings.Pan[size_t(t)] != mode) p.arrangement.Modified = true;
    p.mix.Settings.Pan[size_t(t)] = int16_t(mode);
    if (mainScreen && p.transport.Playing) TriggerMaus(p, 7000);
    p.engine.AMitte(t, mode);
}

void startPlay(Program& p, bool loop) {
    const int buttons[] = {37, 29};
    for (int i = 0; i < (loop ? 2 : 1); ++i) {
        p.screen.SetState(buttons[i], 1);
        FadeIn(p, buttons[i]);
    }
    BlendFertig(p);
    p.transport.LoopOn = loop;
    WaitCursor(p);
    SampiAus(p);
    PlayInit(p, "Normal");
}

// A dragged library sample may go to the studios unless it belongs to the special track.
bool dropAccepted(Program& p, int sample) {
    const NumberRange& r = p.library.NumberRanges[2];
    if (r.Last > 0 && sample >= r.First && sample <= r.Last) {
        AllStop(p, "Normal");
        p.dialogs.MsgBox(p.Text(212), p.Text(213), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return sample > 0;
}

}  // namespace

void LeaveEraseMode(Program& p) {
    Screen& s = p.screen;
    if (!s.EraseMode) return;
    s.EraseMode = false;
    FadeOut(p, 23);
    off(p, 23);
    DefaultCursor(p);
}

void OKlick(Program& p, int onr, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    bool wasErasing = s.EraseMode;
    if (onr != 0) {
        DefaultCursor(p);
        LeaveEraseMode(p);
    }
    s.PressedObject = 0;
    switch (onr) {
        case 11:
            SzeneAktivieren(p, "Matrixbild", 0);
            off(p, 9);
            off(p, 13);
            if (on(p, 11) && IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, "TimeStretchbild", 2);
            return;
        case 9:
            SzeneAktivieren(p, "Padbild", 0);
            off(p, 11);
            off(p, 13);
            if (on(p, 9) && IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, "TimeStretchbild", 2);
            return;
        case 13:
            ++s.DrawDepth;
            SzeneAktivieren(p, "Effektbild", 0);
            off(p, 11);
            off(p, 9);
            if (on(p, 13) && Trim(p.studios.EffectSampleName).empty()) {
                if (IsSceneVisible(p, kSceneMixer)) SzeneAktivieren(p, "Mixerbild", 2);
                if (IsSceneVisible(p, kSceneStretch)) SzeneAktivieren(p, "TimeStretchbild", 2);
            }
            --s.DrawDepth;
            return;
        case 17:
            BlendFertig(p);
            SzeneAktivieren(p, "Mixerbild", 0);
            if (on(p, 17) && IsSceneVisible(p, kSceneMatrix)) SzeneAktivieren(p, "Hauptbild", 2);
            return;
        case 15:
            BlendFertig(p);
            SzeneAktivieren(p, "TimeStretchbild", 0);
            if (on(p, 15) && !IsSceneVisible(p, kSceneHaupt)) SzeneAktivieren(p, "Hauptbild", 2);
            return;
        case 311:
            Effektstop(p, "immer");
            off(p, 311);
            BlendFertig(p);
            SzeneAktivieren(p, "TimeStretchbild", 2);
            return;
        case 306:
            off(p, 306);
            BlendFertig(p);
            SzeneAktivieren(p, "Mixerbild", 2);
            return;
        case 7:
            BlendFertig(p);
            FadeToAlternate(p, 7);
            s.SetState(7, 12);
            if (s.InfoPictureShown) HideInfoPicture(p);
            else if (DragPictureShown(p)) SampiAus(p);
            else {
                SampiAus(p);
                ShowInfoPicture(p);
            }
            return;
        case 236: case 348: case 351: case 688:
            closeStudio(p, onr);
            return;
        case 27: case 69:
            EndeMeldung(p, onr);
            return;
        case 67:
            p.platform.MinimiseWindow();
            FadeOut(p, 67);
            off(p, 67);
            return;
        case 65:
            BlendFertig(p);
            AllStop(p, "Normal");
            FadeOut(p, 65);
            off(p, 65);
            return;
        case 29: {
            Transport& t = p.transport;
            if (t.Playing && !on(p, 29)) {
                off(p, 37);
                off(p, 29);
                ShowPassive(p, 37);
                ShowPassive(p, 29);
                AllStop(p, "Normal");
            } else {
                if (t.Playing) AllStop(p, "Normal");
                startPlay(p, true);
            }
            return;
        }
        case 37:
            if (p.transport.Playing) {
                off(p, 37);
                ShowPassive(p, 37);
                AllStop(p, "Normal");
            } else {
                startPlay(p, false);
            }
            return;
        case 35: case 670:
            s.PressedObject = onr;
            if (IsSceneVisible(p, kSceneMatrix) && on(p, 671)) {
                FadeOut(p, 671);
                off(p, 671);
            }
            BlendFertig(p);
            if (HyperRecordingPhase(p) > 0) p.engine.REffekt("RecordAus", 0);
            AllStop(p, "Taste");
            p.engine.ADSoff();
            if (HyperRecordingPhase(p) > 0) FinishHyperRecording(p);
            return;
        case 31: {
            Transport& t = p.transport;
            s.PressedObject = 31;
            BlendFertig(p);
            bool restartPending = t.Playing && t.RestartCountdown > 0 && t.RestartCountdown < 1000;
            TaktAufNull(p);
            if (restartPending) {
                t.RestartCountdown = 1000;
                AllStop(p, "Normal");
                t.RestartCountdown = 37;  // due at the next timer step
                FadeIn(p, 37);
                if (t.LoopOn) ShowActive(p, 29);
            }
            return;
        }
        case 41: {
            s.PressedObject = 41;
            BlendFertig(p);
            int end = arrangementEnd(p);
            int bar = end <= 1536 ? 0 : int(std::nearbyint((end - 1536) / 128.0));
            p.arrangement.FirstVisibleBar = p.arrangement.RequestedFirstBar = bar;
            p.arrangement.View.OriginTick = bar * 128.0;
            p.transport.RedBar = bar;
            RotPlayRestart(p);
            UpdateRuler(p);
            AlleSpurenNeu(p);
            ZSpuren(p);
            return;
        }
        case 39: case 589:
            if (onr == 39) {
                s.PressedObject = 39;
                BlendFertig(p);
            }
            p.transport.Aids.StepMovesRedBar = true;
            StepRight(p);
            return;
        case 33: case 590:
            if (onr == 33) {
                s.PressedObject = 33;
                BlendFertig(p);
            }
            p.transport.Aids.StepMovesRedBar = true;
            StepLeft(p);
            return;
        case 591: ScrollUp(p); return;
        case 592: ScrollDown(p); return;
        case 19: {
            // The disk button: its menu offers load, save, import and export.
            off(p, 19);
            WaitCursor(p);
            BlendFertig(p);
            AllStop(p, "Normal");
            FadeOut(p, 19);
            const auto& c = s.Objects[19].Coords;
            ShowDiskMenu(p, 1, c[0] + p.start.OriginX, c[1] + c[9] + p.start.OriginY);
            ZeigeWindow(p);
            return;
        }
        case 21:
            off(p, 21);
            BlendFertig(p);
            SzeneAktivieren(p, "Hauptbild", 0);
            for (int obj : {11, 9, 13}) off(p, obj);
            NewMix(p, 1);
            FadeOut(p, 21);
            return;
        case 4:
            TaktKlick(p, button, shift, x, y);
            return;
        case 23:
            if (wasErasing) {
                FadeOut(p, 23);
                off(p, 23);
                s.EraseMode = false;
                DefaultCursor(p);
            } else {
                SaveUndo(p);
                s.EraseMode = true;
                FadeToAlternate(p, 23);
                s.SetState(23, 1);
                EraseCursor(p);
            }
            return;
        default: break;
    }
    if (onr >= 45 && onr <= 54) {
        ClearMarksAndRedraw(p);
        s.LastGroupButton = onr;
        AktiviereGruppe(p, onr, true, "");
    } else if (onr >= 79 && onr <= 95) {
        if (p.transport.RecordMode) AllStop(p, "Normal");
        s.Spur = onr == 95 ? 16 : onr - 79;
        int previous = s.TrackButton + 78;
        if (s.TrackButton != 0 && previous != onr) {
            FadeOut(p, previous);
            off(p, previous);
        }
        s.TrackButton = onr - 78;
    } else if ((onr >= 99 && onr <= 114) || (onr >= 116 && onr <= 131) || (onr >= 238 && onr <= 269)) {
        trackModeButton(p, onr);
    }
}

int OUpKlick(Program& p, int onr, int, int, int, int) {
    Screen& s = p.screen;
    HideBalloon(p);
    StopScrollRepeat(p);  // a held step or row button repeats only until it is let go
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
    if (!DragPictureShown(p)) return 0;
    if (onr == 25) {
        p.arrangement.Edit.DropToDelete = true;  // the drag's own release handles it
        return 0;
    }
    if (onr == 7) {
        s.SetState(7, 3);
        FadeToAlternate(p, 7);
        return 0;
    }
    // Drops of a dragged library sample on the studio buttons.
    int target = onr;
    bool sceneChange = true, taken = true;
    if (target == 0) {
        const DragPictureState& d = p.arrangement.Edit.DragPicture;
        int top = d.Y - p.start.OriginY, left = d.X - p.start.OriginX;
        const auto& o45 = s.Objects[45].Coords;
        if (IsSceneVisible(p, kSceneStretch) && top > s.Objects[315].Coords[1] && left > o45[0] + o45[8] &&
            left < s.Objects[51].Coords[0]) {
            target = 15;
            sceneChange = false;
            taken = false;
        } else if (IsSceneVisible(p, kSceneEffect) && top < o45[1] - p.arrangement.View.TrackHeight) {
            target = 13;
            sceneChange = false;
        }
    }
    if (target != 15 && target != 11 && target != 9 && target != 13) return 0;
    SampiAus(p);
    int sample = DraggedSample(p) ? DraggedSample(p) : BrowserSelectedSample(p);
    if (onr != 0) SofortAus(p, "");
    switch (target) {
        case 15:
            AllStop(p, "Normal");
            if (dropAccepted(p, sample)) DropOnTimeStretch(p, sample, sceneChange);
            break;
        case 11:
            WaitCursor(p);
            s.SetState(11, 1);
            off(p, 9);
            off(p, 13);
            DropOnHyperGenerator(p, sample);
            SzeneAktivieren(p, "Matrixbild", 0);
            DefaultCursor(p);
            break;
        case 9:
            if (dropAccepted(p, sample)) {
                off(p, 11);
                s.SetState(9, 1);
                off(p, 13);
                SzeneAktivieren(p, "Padbild", 0);
            }
            break;
        case 13:
            if (dropAccepted(p, sample)) {
                WaitCursor(p);
                off(p, 11);
                off(p, 9);
                s.SetState(13, 1);
                DropOnEffects(p, sample, sceneChange);
                DefaultCursor(p);
            }
            break;
    }
    EndBrowserDrag(p);
    ShowMixName(p);
    return taken ? -1 : 0;
}

}  // namespace nubo
