/*
 * Routes pointer, keyboard, close, drop and wheel events to their receivers, and after each event
 * that holds no button it turns what changed in the song into a history step. A press passes a
 * fixed chain: quit, busy studio, intro, info picture, slider, sample editor, effect keyboard,
 * matrix, screen objects and last the arrangement; the first receiver that takes it ends the
 * chain. Moves and releases follow a similar order. Form_KeyDown handles navigation, space, help,
 * import and delete, and Form_KeyPress handles the Ctrl shortcuts. The shared state lives in
 * p.screen and p.start.
 */
#include "dispatch/input.h"

#include <cctype>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sample_editor.h"
#include "controls/sliders.h"
#include "dispatch/commands.h"
#include "dispatch/follow_ups.h"
#include "dispatch/help_prompt.h"
#include "dispatch/set_regler.h"
#include "dispatch/shutdown.h"
#include "dispatch/wheel.h"
#include "library/browser.h"
#include "dispatch/wave_import.h"
#include "dispatch/history.h"
#include "dispatch/mix_commands.h"
#include "mixfile/undo.h"
#include "platform/files.h"
#include "platform/vkeys.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "screen/window.h"
#include "studios/effects.h"

namespace nubo {

namespace {

// Times from here are compared by signed difference, so a deadline still works when the 32-bit
// clock wraps.
uint32_t now(Program& p) { return p.platform.GetClock().Now(); }

// The kinds that take a press. MausUpObj's list has no radio button, so a radio button gets a
// press but no release call.
bool isButtonKind(int k) {
    return k == kRollOverButton || k == kOnOffRollOverButton || k == kOnOffButton || k == kRadioButton ||
           k == kButton;
}

// The arrangement's share of a press, move or release, by the scene it lies in.
enum class Phase { Press, Move, Release };
// Press and release pass mainMode 0, a move passes -1. The first visible scene wins. The matrix
// never uses the eraser. The sound scene passes on only presses strictly below half the layout
// height: with LayoutHeight 600, y 301 reaches the arrangement and y 300 does not.
void toArrangement(Program& p, Phase phase, int mainMode, int button, int shift, int x, int y) {
    bool erase = p.screen.EraseMode;
    auto arrange = [&](int mode) {
        if (phase == Phase::Press) ArrangementPressCommand(p, button, shift, x, y, mode);
        else if (phase == Phase::Move) ArrangementMove(p, button, shift, x, y, mode);
        else ArrangementReleaseCommand(p, button, shift, x, y, mode);
    };
    auto eraser = [&] {
        if (phase == Phase::Press) EraserPress(p, button, shift, x, y);
        else if (phase == Phase::Move) EraserMove(p, button, shift, x, y);
        else EraserRelease(p, button, shift, x, y);
    };
    if (IsSceneVisible(p, kSceneHaupt)) {
        if (erase) eraser();
        else arrange(mainMode);
    } else if (IsSceneVisible(p, kSceneMatrix)) {
        arrange(-1);
    } else if (IsSceneVisible(p, kSceneSound) && y > p.start.LayoutHeight / 2) {
        if (erase) eraser();
        else arrange(-1);
    }
}

// A key that works like pressing its button: lit, the command, dimmed.
void pressLike(Program& p, int obj) {
    // The click is a left-button press at 0,0 with no shift.
    FadeIn(p, obj);
    OKlick(p, obj, 1, 0, 0, 0);
    FadeOut(p, obj);
}

// The tracks are redrawn only when the first visible bar really moved. The ruler, the red play
// marker and the whole picture are always refreshed, because the red bar moves even at the end
// stops.
void redrawAfterPaging(Program& p, int before) {
    UpdateRuler(p);
    if (p.arrangement.FirstVisibleBar != before) {
        AlleSpurenNeu(p);
        ZSpuren(p);
    }
    RotPlayRestart(p);
    p.platform.Invalidate(p.platform.Picture().bounds());
}

}  // namespace

void DropFromDesktop(Program& p, const std::string& path) {
    // Activation, shutdown, a busy studio or another scene drop the file silently.
    if (!p.start.ActivationComplete || p.start.ShuttingDown || p.screen.StudioBusy) return;
    if (!IsSceneVisible(p, kSceneHaupt) || path.empty()) return;
    // A folder, a FIFO or a device is no sound and no mix: said so, never opened.
    if (std::string kind = SpecialFileKind(path); !kind.empty()) {
        p.dialogs.MsgBox(p.Text(M_DROP_SKIPPED) + "\r\n" + path + " (" + kind + ")", p.Text(M_DROP_SKIPPED_T), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // Playback stops before anything is loaded or imported.
    AllStop(p, StopKind::Normal);
    std::string lower = path;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The extension test ignores case, so "Song.MIX" loads as a mix. Because of size() > 4, a name
    // of exactly ".mix" is imported as a sound instead.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".mix") == 0) LoadDroppedMix(p, path);
    else ImportDroppedFile(p, path);
}

void DispatchEvent(Program& p, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::MouseDown: FMouseDown(p, e.button, e.shift, e.x, e.y); break;
        case InputEvent::MouseMove: Form_MouseMove(p, e.button, e.shift, e.x, e.y); break;
        case InputEvent::MouseUp: FMouseUp(p, e.button, e.shift, e.x, e.y); break;
        case InputEvent::DblClick: Form_DblClick(p); break;
        case InputEvent::KeyDown: Form_KeyDown(p, e.key, e.shift); break;
        case InputEvent::KeyPress: Form_KeyPress(p, e.key, e.shift); break;
        case InputEvent::Close:
            // The desktop's close request asks the quit question like Alt+F4.
            if (p.start.ShuttingDown) RequestQuit(p);
            else EndeMeldung(p, 0);
            break;
        case InputEvent::Raise: p.platform.RaiseWindow(); break;
        case InputEvent::Exposed: p.platform.Invalidate(p.platform.Picture().bounds()); break;
        case InputEvent::FileDropped: DropFromDesktop(p, e.text); break;
        case InputEvent::Wheel: WheelCommand(p, e); break;
        default: break;
    }
    // What the event changed in the song becomes a step of the history once no button is held:
    // a drag of a slider or of a rubber band is one step, not one per pixel.
    bool held = e.kind == InputEvent::MouseDown || (e.kind == InputEvent::MouseMove && e.button != 0);
    if (!held && p.start.ActivationComplete && !p.start.ShuttingDown) RecordStep(p);
}

bool HitObject(const ScreenObject& o, int sceneMask, int x, int y) {
    if (!(o.Scenes & sceneMask)) return false;
    const auto& c = o.Coords;
    // Coords[0] and [1] are the origin, and [8] and [9] are the width and height. With x0 10 and
    // width 20, x 29 hits and x 30 misses. With y0 5 and height 10, y 15 still hits.
    return x >= c[0] && y >= c[1] && x < c[0] + c[8] && y <= c[1] + c[9];
}

void TriggerMaus(Program& p, uint32_t zeit) {
    // Outside playback nothing is scheduled.
    if (!p.transport.Playing) return;
    uint32_t until = now(p) + zeit;
    // The deadline only ever moves later: at now 1000 with zeit 500 it becomes 1500, but a
    // deadline already at 2000 stays.
    if (int32_t(until - p.screen.PointerRestoreAt) > 0) p.screen.PointerRestoreAt = until;
}

int KontextKlick(Program& p, int button, int, int x, int y) {
    // Takes only a right press in the sound scene. Unlike HitObject, every edge of the browser
    // rectangle counts as inside.
    if (!IsSceneVisible(p, kSceneSound) || button != kRightButton) return 0;
    const auto& c = p.screen.Objects[P_BROWSER].Coords;
    if (x < c[0] || y < c[1] || x > c[0] + c[8] || y > c[1] + c[9]) return 0;
    AllStop(p, StopKind::Normal);
    // The caller passes layout coordinates, so the origin is added back for the menu's window
    // position.
    SampleMenuCommand(p, x + p.start.OriginX, y + p.start.OriginY);
    DefaultCursor(p);
    LeaveEraseMode(p);
    return -1;
}

int MausDownObj(Program& p, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    int result = 0;
    bool buttonHit = false;
    // Object numbers start at 1 and are capped by kObjectCount even when HighestObject is larger.
    for (int n = 1; n <= s.HighestObject && n < kObjectCount; ++n) {
        ScreenObject& o = s.Objects[size_t(n)];
        if (!(o.Kind == kSpecial || isButtonKind(o.Kind)) || !HitObject(o, s.SceneMask, x, y)) continue;
        // A hit on the ruler alone leaves result 0, so the press can still reach the arrangement.
        if (n != S_RULER) result = -1;
        if (o.Kind == kSpecial) {  // every Special object under the pointer gets the press
            OKlick(p, n, button, shift, x, y);
            continue;
        }
        buttonHit = true;
        if (o.Kind == kRollOverButton || o.Kind == kOnOffRollOverButton) {
            // An on/off rollover that is lit goes dark. B_QUIT is marked pressed without a fade.
            // Any other rollover fades to its alternate picture.
            if (o.Kind == kOnOffRollOverButton && o.State == 1) {
                FadeOut(p, n);
                o.State = 0;
            } else if (n == B_QUIT) {
                o.State = 1;
            } else {
                FadeToAlternate(p, n);
                o.State = 1;
            }
        } else if (o.Kind == kOnOffButton && o.State == 1) {
            FadeOut(p, n);
            o.State = 0;
        } else {
            FadeIn(p, n);
            o.State = 1;
        }
        // The pressed object stops being the rollover, so the next move does not restore its
        // picture over the pressed one.
        if (s.RolloverObject == n) s.RolloverObject = 0;
        OKlick(p, n, button, shift, x, y);
        // Only the first button hit takes the press; later objects in the list are not tried.
        break;
    }
    if (!buttonHit) {
        // The fixed scroll zones answer in every scene, both edges inside.
        for (int n : {P_STEPRIGHT, P_STEPLEFT, P_SCROLLUP, P_SCROLLDOWN}) {
            const auto& c = s.Objects[size_t(n)].Coords;
            if (x >= c[0] && y >= c[1] && x <= c[0] + c[8] && y <= c[1] + c[9]) {
                OKlick(p, n, button, shift, x, y);
                result = -1;
            }
        }
    }
    // The helpers below are tried in order, and the first one that takes the press stops the rest.
    if (result == -1) return -1;
    if (SampleClick(p, button, shift, x, y) == -1) return -1;
    if (KontextKlick(p, button, shift, x, y) == -1) return -1;
    // A ruler click returns result, which may still be 0. A nonzero answer from the drum text also
    // counts as taken.
    if (RulerClick(p, button, shift, x, y) == -1) return result;
    if (DrumTextKlick(p, button, shift, x, y) == 0) return result;
    return -1;
}

void FMouseDown(Program& p, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    Startup& st = p.start;
    if (st.ShuttingDown) {
        RequestQuit(p);
        return;
    }
    // This runs before the busy check, so it is done even while a studio works.
    StretchQuestionCommand(p);
    if (s.StudioBusy) return;
    HideBalloon(p);
    if (st.IntroRunning && !st.ActivationComplete) {  // a click only skips the intro
        st.IntroRunning = false;
        return;
    }
    if (s.InfoPictureShown) {  // a click hides the information picture
        HideInfoPicture(p);
        return;
    }
    SampiAus(p);
    s.PressedObject = 0;
    ClearDragState(p);
    // The press point is kept in layout coordinates and the pointer position in window
    // coordinates.
    s.PressPointX = x - st.OriginX;
    s.PressPointY = y - st.OriginY;
    s.PointerPosX = x;
    s.PointerPosY = y;
    // During first activation, or for a press at exactly 0,0, the positions are stored but nothing
    // else happens.
    if (st.FirstActivation || (x == 0 && y == 0)) return;
    int slider = SliderMouseDown(p, button, shift, x, y);
    if (slider >= 0) {
        SetRegler(p, slider);
        LeaveEraseMode(p);
        return;
    }
    // Every press that no slider took clears the browser selection, even one the browser then
    // handles itself.
    ClearBrowserSelection(p);
    if (IsSceneVisible(p, kSceneHaupt) && SampleEditorPressCommand(p, button, shift, x, y)) return;
    SofortAus(p, SofortKind::QuickRegler);
    if (IsSceneVisible(p, kSceneEffect) && TastaturMouseDown(p, button, shift, x, y) >= 0) {
        EffektPlay(p, EffectStart::Alt);
        return;
    }
    if (IsSceneVisible(p, kSceneMatrix)) {
        int led = MatrixMouseDown(p, button, shift, x, y);
        if (led >= 0) {
            MatrixLedChanged(p, led);
            return;
        }
    }
    // Screen objects are tested in layout coordinates. Only presses none of them took reach the
    // arrangement.
    if (MausDownObj(p, button, shift, x - st.OriginX, y - st.OriginY) == -1) return;
    toArrangement(p, Phase::Press, 0, button, shift, x, y);
    // A press without Shift drops the browser's marks.
    if (shift != kShift && BrowserHasMarks(p)) ClearMarksAndRedraw(p);
}

void Form_MouseMove(Program& p, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    if (s.PointerRestoreAt != 0) {
        // While the deadline lies ahead, each move sets cursor 1 and then 0. Once it has passed,
        // cursor 1 stays and the deadline is cleared, since 0 means none.
        if (int32_t(now(p) - s.PointerRestoreAt) < 0) {
            p.engine.ASetCur(1);
            p.engine.ASetCur(0);
        } else {
            p.engine.ASetCur(1);
            s.PointerRestoreAt = 0;
        }
    }
    FMouseMove(p, button, shift, x, y);
}

void MausMoveObj(Program& p, int, int, int x, int y) {
    Screen& s = p.screen;
    // Only rollover kinds answer, and the first one hit decides.
    for (int n = 1; n <= s.HighestObject && n < kObjectCount; ++n) {
        const ScreenObject& o = s.Objects[size_t(n)];
        if ((o.Kind != kRollOverButton && o.Kind != kOnOffRollOverButton) || !HitObject(o, s.SceneMask, x, y)) continue;
        if (n == s.RolloverObject) return;
        WiederherstelleFeld(p, s.RolloverObject);
        // A lit object (State 1) is not faded in and does not become the rollover.
        if (o.State == 0) {
            s.RolloverObject = n;
            FadeIn(p, n);
        }
        return;
    }
    // The pointer left every rollover, so the last one gets its plain picture back.
    if (s.RolloverObject) {
        WiederherstelleFeld(p, s.RolloverObject);
        s.RolloverObject = 0;
    }
}

void FMouseMove(Program& p, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    Startup& st = p.start;
    // With no button held and no drag armed, a leftover drag picture is hidden.
    if (button == 0 && !s.SampleDragArmed && DragPictureShown(p)) SampiAus(p);
    s.PointerPosX = x;
    s.PointerPosY = y;
    if (IsSceneVisible(p, kSceneHaupt) && SampleEditorMove(p, button, shift, x, y)) return;
    // The arrangement gets every move, even before activation completes.
    toArrangement(p, Phase::Move, -1, button, shift, x, y);
    if (!st.ActivationComplete || st.FirstActivation) return;
    if (IsSceneVisible(p, kSceneEffect) && !DragPictureShown(p)) {
        int key = TastaturMouseMove(p, button, shift, x, y);
        if (key >= 0) {
            // A sound plays only when the pointer reaches a new key, so sliding within one key
            // plays once.
            if (key != s.LastKeyPlayed) EffektPlay(p, EffectStart::Alt);
            s.LastKeyPlayed = key;
            return;
        }
    }
    if (IsSceneVisible(p, kSceneMatrix) && !DragPictureShown(p)) {
        int led = MatrixMouseMove(p, button, shift, x, y);
        if (led >= 0) {
            MatrixLedChanged(p, led);
            return;
        }
    }
    // Sliders follow only a left-button drag, and a nonzero answer from SetRegler ends the move.
    if (button == kLeftButton && SetRegler(p, SliderMouseMove(p, button, shift, x, y)) != 0) return;
    MausMoveObj(p, button, shift, x - st.OriginX, y - st.OriginY);
    MoveDragPicture(p, button, shift, x, y);
}

int MausUpObj(Program& p, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    int result = 0;
    bool any = false, dimmed = false;
    for (int n = 1; n <= s.HighestObject && n < kObjectCount; ++n) {
        ScreenObject& o = s.Objects[size_t(n)];
        bool kind = o.Kind == kRollOverButton || o.Kind == kOnOffRollOverButton || o.Kind == kOnOffButton ||
                    o.Kind == kButton;
        if (!kind || !HitObject(o, s.SceneMask, x, y)) continue;
        any = true;
        // Only the first lit plain or rollover button is dimmed. Every hit object still gets
        // OUpKlick, and any nonzero answer marks the release taken.
        if (!dimmed && (o.Kind == kRollOverButton || o.Kind == kButton) && o.State == 1) {
            dimmed = true;
            FadeOut(p, n);
            o.State = 0;
            if (s.RolloverObject == n) s.RolloverObject = 0;
        }
        if (OUpKlick(p, n, button, shift, x, y) != 0) result = -1;
    }
    // A release over no button goes to object 0.
    if (!any && OUpKlick(p, 0, button, shift, x, y) != 0) result = -1;
    return result;
}

void FMouseUp(Program& p, int button, int shift, int x, int y) {
    Screen& s = p.screen;
    Startup& st = p.start;
    if (st.ShuttingDown) {
        RequestQuit(p);
        return;
    }
    if (s.StudioBusy || st.FirstActivation || (st.IntroRunning && !st.ActivationComplete)) return;
    int slider = SliderMouseUp(p, button, shift, x, y);
    // QuickRegler holds the slider index plus one, with 0 meaning none: QuickRegler 3 matches
    // slider 2. Releasing that slider closes it and ends the release.
    if (slider >= 0 && slider == s.QuickRegler - 1) {
        p.platform.Invalidate(p.platform.Picture().bounds());
        CloseQuickSlider(p);
        s.QuickRegler = 0;
        SampleEditorVolumeDone(p);
        return;
    }
    if (MausUpObj(p, button, shift, x - st.OriginX, y - st.OriginY) == -1) return;
    if (IsSceneVisible(p, kSceneHaupt) && SampleEditorRelease(p, button, shift, x, y)) return;
    toArrangement(p, Phase::Release, 0, button, shift, x, y);
    // A pending sample drag is finished last, after the arrangement has seen the release.
    if (st.ActivationComplete) FinishSampleDrag(p);
}

void Form_DblClick(Program& p) {
    if (p.start.ShuttingDown) {
        RequestQuit(p);
        return;
    }
    // The browser's selected sample plays unless erase mode is on. Otherwise a double click on the
    // ruler's arrow or column goes to the ruler.
    if (BrowserSelectedSample(p) != 0 && !p.screen.EraseMode) {
        PreviewSample(p);
        DefaultCursor(p);
    } else if (RulerArrowOrColumnPressed(p)) {
        RulerDoubleClickCommand(p);
    }
}

// What the keys do once the key has passed the checks of Form_KeyDown.
namespace {

// Space: stop what plays, else play (the hyper generator's own play in its scene).
void spaceKey(Program& p) {
    // Stop is pressed like its button, with the lit state and fade finished first. Without
    // playback, the play button is pressed instead, or B_HPLAY in the matrix scene with its state
    // set before the fade.
    if (p.transport.Playing || TransportBusy(p)) {
        ShowActive(p, B_STOP);
        BlendFertig(p);
        OKlick(p, B_STOP, 1, 0, 0, 0);
        FadeOut(p, B_STOP);
    } else if (!IsSceneVisible(p, kSceneMatrix)) {
        FadeIn(p, B_PLAY);
        OKlick(p, B_PLAY, 1, 0, 0, 0);
    } else {
        p.screen.SetState(B_HPLAY, 1);
        FadeIn(p, B_HPLAY);
        OKlick(p, B_HPLAY, 1, 0, 0, 0);
    }
}

void importKey(Program& p) {
    AllStop(p, StopKind::Normal);
    WaveImportCommand(p);
}

// Left and right: one bar like the arrow buttons; in the hyper generator, its own step.
void stepKey(Program& p, int button) {
    if (IsSceneVisible(p, kSceneMatrix)) {
        if (button == B_RIGHT) HyperRauf(p);
        else HyperRunter(p);
        return;
    }
    pressLike(p, button);
    // The step is pressed once per key event, so the arrow button's repeat is stopped.
    StopScrollRepeat(p);
    p.platform.Invalidate(p.platform.Picture().bounds());
}

// A held key repeats by itself: the rows' own repeat is for the held buttons only.
void browserRowKey(Program& p, int direction) {
    if (direction < 0) ScrollUpCommand(p);
    else ScrollDownCommand(p);
    StopScrollRepeat(p);
    p.platform.Invalidate(p.platform.Picture().bounds());
}

// Clear (keypad 5) while playing: the view jumps to the play cursor.
void playCursorIntoView(Program& p) {
    Arrangement& a = p.arrangement;
    Transport& t = p.transport;
    if (!t.Playing) return;
    // The cursor lands in the ninth visible column: CursorBar 20 gives a first bar of 12, and
    // CursorBar 5 gives 0.
    a.FirstVisibleBar = t.CursorBar < 9 ? 0 : t.CursorBar - 8;
    t.RedBar = t.CursorBar;
    UpdateRuler(p);
    AlleSpurenNeu(p);
    ZSpuren(p);
}

// Page Down and Page Up: the view and the red bar a page on.
void pageKey(Program& p, int step) {
    Arrangement& a = p.arrangement;
    Transport& t = p.transport;
    int before = a.FirstVisibleBar;
    // The ruler column of the red bar is redrawn before the bar moves.
    DrawRulerColumn(p, a.RedBarColumn + 1, true);
    // Paging back from a first bar smaller than the step lands on bar 0 with the red bar at 0.
    // Paging past kLastFirstBar stops there with the red bar on kLastBar.
    a.FirstVisibleBar = std::max(0, a.FirstVisibleBar + step);
    t.RedBar = a.FirstVisibleBar;
    if (a.FirstVisibleBar > kLastFirstBar) {
        a.FirstVisibleBar = kLastFirstBar;
        t.RedBar = kLastBar;
    }
    if (t.RedBar > kLastBar) t.RedBar = kLastBar;
    redrawAfterPaging(p, before);
}

// Backspace and Delete: the browser's marked samples, and the selected placed samples, after asking.
void deleteKey(Program& p) {
    const bool matrix = IsSceneVisible(p, kSceneMatrix);
    // Marked samples are deleted only in the sound scene. The placed samples below are deleted
    // only on the main screen or in the matrix.
    if (BrowserHasMarks(p) && IsSceneVisible(p, kSceneSound)) DeleteSamplesCommand(p);
    if (!IsSceneVisible(p, kSceneHaupt) && !matrix) return;
    AllStop(p, StopKind::Normal);
    if (p.dialogs.MsgBox(p.Text(M_DELETE_SELECTED), p.Text(M_DELETE_SELECTED_T), MsgButtons::YesNo, MsgIcon::Warning) != IdYes) return;
    // The undo copy and the step kind are set before deleting, so the step DispatchEvent records
    // after this key is labelled a delete.
    SaveUndo(p);
    NoteStepKind(p, StepKind::Delete);
    DeleteSelectedPlaced(p);
    AlleSpurenNeu(p);
    ZSpuren(p);
}

}  // namespace

void Form_KeyDown(Program& p, int key, int shift) {
    Screen& s = p.screen;
    Startup& st = p.start;
    // While a hyper take records, any key except Left and Right ends the take and does nothing
    // else.
    if (HyperRecordingPhase(p) >= 1 && key != vk::Left && key != vk::Right) {
        EndHyperTake(p, true);
        return;
    }
    SofortAus(p, SofortKind::QuickRegler);
    StretchQuestionCommand(p);
    if (s.StudioBusy) return;
    if (st.ShuttingDown) {
        RequestQuit(p);
        return;
    }
    SampiAus(p);
    if (st.IntroRunning && !st.ActivationComplete) {  // a key only skips the intro
        st.IntroRunning = false;
        return;
    }
    HideBalloon(p);
    s.LastKeyTime = now(p);
    if (s.InfoPictureShown) {
        HideInfoPicture(p);
        return;
    }

    // Escape and Alt+F4 ask the quit question even before activation completes.
    if (key == vk::Escape || (key == vk::F4 && (shift & kAlt))) {
        EndeMeldung(p, 0);
        return;
    }
    // While a drag frame shows, no other key acts.
    if (s.DragFrameVisible) return;
    const bool active = st.ActivationComplete;
    // Space, F1 and import are handled before LeaveEraseMode, so they keep erase mode on.
    if (key == vk::Space) {
        if (active) spaceKey(p);
        return;
    }
    if (key == vk::F1) {
        ShowHelpPrompt(p);
        return;
    }
    if (key == 'I' && (shift & (kShift | kCtrl | kAlt))) {
        importKey(p);
        return;
    }

    LeaveEraseMode(p);
    // Every other key leaves erase mode first, even before activation or with a sample drag armed,
    // where it then does nothing more.
    if (!active || s.SampleDragArmed) return;
    switch (key) {
        case vk::Right: stepKey(p, B_RIGHT); break;
        case vk::Left: stepKey(p, B_LEFT); break;
        case vk::Home: pressLike(p, B_START); break;
        case vk::End: pressLike(p, B_END); break;
        case vk::Up: browserRowKey(p, -1); break;
        case vk::Down: browserRowKey(p, 1); break;
        case vk::Clear: playCursorIntoView(p); break;
        case vk::Next: pageKey(p, kPageStep); break;
        case vk::Prior: pageKey(p, -kPageStep); break;
        case vk::Back:
        case vk::Delete:
            // Backspace and Delete work only without modifiers.
            if (shift == 0) deleteKey(p);
            break;
        default: break;
    }
}

void Form_KeyPress(Program& p, int key, int shift) {
    Startup& st = p.start;
    Screen& s = p.screen;
    if (st.ShuttingDown) {
        RequestQuit(p);
        return;
    }
    // Shortcuts are blocked before activation, during a drag frame and while a sample drag is
    // armed.
    if (!st.ActivationComplete || s.DragFrameVisible || s.SampleDragArmed) return;
    // The work runs under the wait cursor, and the tracks are redrawn only when the work can
    // change what they show.
    auto waitAround = [&](auto work, bool redraw) {
        WaitCursor(p);
        work();
        if (redraw) ZSpuren(p);
        DefaultCursor(p);
    };
    switch (key) {
        case vk::Ctrl('N'): AllStop(p, StopKind::Normal); NewMixCommand(p); DefaultCursor(p); break;
        case vk::Ctrl('D'): OKlick(p, B_ERASER, 1, 0, 0, 0); break;
        case vk::Ctrl('S'): AllStop(p, StopKind::Normal); SaveMixCommand(p); DefaultCursor(p); break;
        case vk::Ctrl('E'): AllStop(p, StopKind::Normal); ExportWaveCommand(p); break;
        case vk::Ctrl('K'): KeyLockCommand(p); break;
        case vk::Ctrl('O'): AllStop(p, StopKind::Normal); LoadMixCommand(p); DefaultCursor(p); break;
        // The step kind is noted before the work, so the step recorded at the end of this event is
        // labelled a cut. Paste does the same.
        case vk::Ctrl('X'): NoteStepKind(p, StepKind::Cut); waitAround([&] { CutSelection(p); }, true); break;
        case vk::Ctrl('Z'):
            if (shift & kShift) RedoStep(p);
            else UndoStep(p);
            break;
        case vk::Ctrl('Y'): RedoStep(p); break;
        case vk::Ctrl('A'): waitAround([&] { SelectAllPlaced(p); }, true); break;
        case vk::Ctrl('B'): waitAround([&] { ClearPlacedSelection(p); }, true); break;
        // Copy changes no track, so nothing is redrawn.
        case vk::Ctrl('C'): waitAround([&] { CopySelection(p); }, false); break;
        case vk::Ctrl('V'): NoteStepKind(p, StepKind::Paste); waitAround([&] { PasteSelection(p); }, true); break;
        default: break;  // Tab and every other character do nothing
    }
}

}  // namespace nubo
