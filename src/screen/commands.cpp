// The commands of the screen objects that open and close scenes and panels, the group and track
// buttons, the info picture, help, eraser, minimise and quit. Transport, studio and drop commands
// come with their subsystems.
#include "screen/commands.h"

#include "controls/sliders.h"
#include "library/browser.h"
#include "playback/pointer_aids.h"
#include "playback/transport.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "startup/program.h"
#include "startup/shutdown.h"
#include "startup/start_sequence.h"
#include "studios/effects.h"

namespace nubo {

namespace {

// An object counts as on only at state 1; off sets state 0, so states such as 12 or 3 count as not
// on.
bool on(const Program& p, int obj) { return p.screen.State(obj) == 1; }
void off(Program& p, int obj) { p.screen.SetState(obj, 0); }

// Clears the studio's button and finishes all fades first. Outside a hyper recording phase it
// stops everything, calls ADSoff and returns to "Hauptbild"; during one, FinishHyperRecording
// takes over instead. Either way the buttons of OKlick's cases 11, 9 and 13 end cleared.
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

}  // namespace

// Returns at once when not erasing, so every press can call it without side effects.
void LeaveEraseMode(Program& p) {
    Screen& s = p.screen;
    if (!s.EraseMode) return;
    s.EraseMode = false;
    FadeOut(p, 23);
    off(p, 23);
    DefaultCursor(p);
}

// An open quick slider is closed and its flag cleared. Any mode except "quickregler" (case
// ignored) also stops a running record mode.
void SofortAus(Program& p, std::string_view mode) {
    if (p.screen.QuickRegler) {
        CloseQuickSlider(p);
        p.screen.QuickRegler = 0;
    }
    if (Lower(mode) != "quickregler" && p.transport.RecordMode) AllStop(p, "Normal");
}

// Any nonzero object first resets the cursor and leaves erase mode. wasErasing keeps the state
// from before that reset so that case 23 can still toggle.
void OKlick(Program& p, int onr, int, int, int, int) {
    Screen& s = p.screen;
    bool wasErasing = s.EraseMode;
    if (onr != 0) {
        DefaultCursor(p);
        LeaveEraseMode(p);
    }
    s.PressedObject = 0;
    switch (onr) {
        // Cases 11, 9 and 13 each open their scene and clear the other two buttons, so only one of
        // the three stays lit. While the button ends lit and the stretch scene is visible, that
        // scene is activated with argument 2.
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
            // Raising DrawDepth keeps the BlendFertig calls inside the scene switches from
            // presenting until all three activations are drawn.
            ++s.DrawDepth;
            SzeneAktivieren(p, "Effektbild", 0);
            off(p, 11);
            off(p, 9);
            // Only when no effect sample is loaded (a blank name after trimming) are the mixer and
            // stretch scenes activated with argument 2.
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
        // Sets state 12, then toggles: a shown info picture is hidden; otherwise a shown drag
        // picture is removed; otherwise the info picture is shown.
        case 7:
            BlendFertig(p);
            FadeToAlternate(p, 7);
            s.SetState(7, 12);
            if (s.InfoPictureShown) HideInfoPicture(p);
            else if (DragPictureShown(p)) SampiAus(p);
            else ShowInfoPicture(p);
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
        // The top of OKlick has already left erase mode, so wasErasing decides. Entering saves
        // undo first, so that the erasing can be undone.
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
    // The ten group buttons 45 to 54: marks are cleared, and the button is remembered as the last
    // group before it is activated.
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
    }
}

// A release hides the balloon and sets LastKeyTime one second ahead. It always returns 0.
int OUpKlick(Program& p, int onr, int, int, int, int) {
    Screen& s = p.screen;
    HideBalloon(p);
    s.LastKeyTime = p.platform.GetClock().Now() + 1000;
    // A release away from the pressed object fades that object out. Plain and roll-over buttons
    // are also cleared, and the release is then handled as if on the pressed object.
    if (s.PressedObject) {
        // The release belongs to the pressed button, wherever it happens.
        if (s.PressedObject != onr) {
            FadeOut(p, s.PressedObject);
            int k = s.Objects[size_t(s.PressedObject)].Kind;
            if (k == kButton || k == kRollOverButton) off(p, s.PressedObject);
        }
        onr = s.PressedObject;
    }
    // Only while the drag picture is shown does releasing object 7 set its state 3 and fade it to
    // its alternate look.
    if (!DragPictureShown(p)) return 0;
    if (onr == 7) {
        s.SetState(7, 3);
        FadeToAlternate(p, 7);
    }
    return 0;
}

}  // namespace nubo
