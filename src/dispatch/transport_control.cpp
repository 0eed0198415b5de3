/*
 * Starts, follows and stops playback of the arrangement, and plays single samples for preview,
 * keeping the engine, the studio voice, any recording take and the loop LEDs in step. PlayInit
 * stops the studio voice, queues pieces from the red bar, then runs PlayUpdate once in its first
 * phase and twice in its regular phase before PlayRun. AllStop and SofortAus end playback together
 * with the studio voice and any running take. RestartCountdown is shared state: RotPlayRestart
 * raises it to kRestartStopping so the AllStop it calls leaves it alone, then sets it to 1.
 */
#include "dispatch/transport_control.h"

#include "arrangement/view.h"
#include "controls/sample_editor.h"
#include "controls/sliders.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/recording.h"
#include "dispatch/timer.h"
#include "library/browser.h"
#include "platform/files.h"
#include "playback/transport.h"
#include "program/fixed.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "studios/effects.h"

namespace nubo {

using namespace fixed;

void PlayInit(Program& p, PlayStart start) {
    Transport& t = p.transport;
    if (!PlayBegin(p, start)) return;
    // The flag is set before Effektstop, which would end the effect that is checked here.
    if (p.screen.Objects[L_FXLOOP].State && EffectPlaying(p)) t.EffectRestartPending = true;
    Effektstop(p, EffectStop::Immer);
    int first = PlayPositions(p);
    if (first >= 0) SetFirstVisibleBar(p, first);
    PlayQueueFromRedBar(p);

    PlayUpdate(p, PlayPhase::First);
    // The time display resets to 0:00 unless the countdown lies between 1 and kRestartStopping;
    // only values below kRestartStopping are then cleared.
    if (t.RestartCountdown == 0 || t.RestartCountdown >= kRestartStopping) Textanzeige(p, "Mix", "0:00");
    if (t.RestartCountdown < kRestartStopping) t.RestartCountdown = 0;
    PlayUpdate(p, PlayPhase::Regular);
    PlayUpdate(p, PlayPhase::Regular);
    PlayRun(p);
}

void PlayUpdate(Program& p, PlayPhase phase) {
    Transport& t = p.transport;
    // With nothing playing, only FeedOnly does nothing; the other phases still queue pieces.
    if (phase == PlayPhase::FeedOnly && !t.Playing) return;
    if (t.Playing) {
        p.engine.RTimer();
        if (phase == PlayPhase::FeedOnly) p.engine.DPlayUpdate();
        else PlotFaden(p);
        if (!t.Playing) return;  // the song end or a stop was reached
    }
    QueuePieces(p, phase);
}

void AllStop(Program& p, StopKind kind) {
    Transport& t = p.transport;
    // A countdown at or above kRestartStopping survives the stop, which lets RotPlayRestart keep
    // its marker across this call.
    if (t.RestartCountdown < kRestartStopping) t.RestartCountdown = 0;
    p.engine.RWaveParam(WaveParam::LongScreenWork, 0);
    Effektstop(p, EffectStop::Immer);
    StopTransport(p, kind);
    // A take running with the mix ends here: it becomes a sample where it began.
    if (t.RecordMode) EndRecording(p, kind);
    // Only LEDs in visible scenes are switched off and redrawn.
    const std::pair<int, int> leds[] = {{kSceneStretch, L_TSLOOP}, {kSceneEffect, L_FXLOOP}, {kSceneMatrix, B_HPLAY}};
    for (auto [scene, obj] : leds) {
        if (!IsSceneVisible(p, scene)) continue;
        p.screen.SetState(obj, 0);
        ShowPassive(p, obj);
    }
    t.Recording = false;
    t.RecCutShown = false;
}

bool TransportBusy(Program& p) {
    const Transport& t = p.transport;
    return t.Recording || t.RecordMode || EffectPlaying(p) || RestartCounting(t);
}

void RotPlayRestart(Program& p) {
    Transport& t = p.transport;
    // Nothing happens when stopped or when the red bar already equals the cursor bar.
    if (!t.Playing || t.RedBar == t.CursorBar) return;
    t.RestartCountdown = kRestartStopping;
    AllStop(p, StopKind::Normal);
    t.RestartCountdown = 1;
    FadeIn(p, B_PLAY);
    if (t.LoopOn) ShowActive(p, B_LOOP);
}

void PreviewSample(Program& p) {
    Transport& t = p.transport;
    StopScrollRepeat(p);
    WaitCursor(p);
    EndBrowserDrag(p);
    t.EditorOpenCountdown = 0;
    SofortAus(p, SofortKind::Normal);
    if (t.Playing) StopTransport(p, StopKind::Doppel);
    else p.engine.AStop();
    p.engine.AMitte(0, 0);
    p.engine.RWaveParam(WaveParam::TrackVolume, 0, 26214);
    int sample = CurrentSample(p);
    // Only slots 1 to kSampleSlots - 1 can play; otherwise the cursor is restored after playback
    // has already been stopped.
    if (sample <= 0 || sample >= kSampleSlots) {
        DefaultCursor(p);
        return;
    }
    const SampleTable& st = p.library.Samples;
    int cutStart = 0, cutEnd = 0;
    PreListenCuts(p, cutStart, cutEnd);
    // The length in bytes is the sample's bars times kBytesPerBar, less both cuts; the jump skips
    // the start cut, so only the middle part is heard.
    int64_t dauer = FromInt(int64_t(st.Bars[size_t(sample)]) * kBytesPerBar) - TicksToBytes(cutStart + cutEnd);
    int64_t sprung = TicksToBytes(cutStart);
    // A missing file only produces a warning, and the engine is still started afterwards.
    if (st.Source[size_t(sample)] == kSourceFile && !FileExists(ToNativePath(st.FilePath[size_t(sample)]))) {
        p.dialogs.MsgBox(p.Text(M_SAMPLE_MISSING) + " " + st.Name[size_t(sample)] + " - " + st.Name2[size_t(sample)] + " (" +
                             st.FilePath[size_t(sample)] + ") " + p.Text(M_SAMPLE_MISSING2),
                         p.Text(M_SAMPLE_MISSING_T), MsgButtons::Ok, MsgIcon::Warning);
    } else {
        PlaySample(p, sample, 0, 0, Round(dauer), Round(sprung), 0);
    }
    p.engine.ASetFader(0, 0);
    p.platform.GetClock().Sleep(20);
    p.engine.AStart(176223600);
    p.engine.RWaveParam(WaveParam::LongScreenWork, 1);
    p.platform.GetClock().Sleep(20);
    DefaultCursor(p);
}

// Stop at once: the quick slider and the sample editor close; a recording take ends with the
// arrangement.
void SofortAus(Program& p, SofortKind kind) {
    CloseQuickControls(p);
    // The QuickRegler kind only closes the controls and leaves a running take alone.
    if (kind != SofortKind::QuickRegler && p.transport.RecordMode) AllStop(p, StopKind::Normal);
}

}  // namespace nubo
