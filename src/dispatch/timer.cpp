/*
 * Turns the engine's play clock into what the screen shows and runs the work that repeats on a
 * timer. PlotFaden reads the mix clock and derives the cursor's bar, its pixel offset, the time
 * text, the recording bar and the arrangement's page turns, moving the red bar through SetRot.
 * TimerStepStart spaces steps kStepMs apart and handles the periodic duties: pointer nudges, the
 * restart after a clock overflow, the sample editor's delayed opening, the metronome's preparation
 * and the level meters. TimerStepEnd then applies a pending browser row or a requested scroll, and
 * otherwise runs the pointer aids; all of them share the Transport and Arrangement state.
 */
#include "dispatch/timer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "arrangement/view.h"
#include "controls/sample_editor.h"
#include "library/browser.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/recording.h"
#include "dispatch/transport_control.h"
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

namespace {

constexpr uint32_t kStepMs = kTimerStepMs;

// a divided by b, rounded rather than truncated, done in fixed point.
int64_t roundDiv(int64_t a, int64_t b) { return Round(MulDiv(FromInt(a), 1, b)); }

}  // namespace

void SetRot(Program& p, int num) {
    Transport& t = p.transport;
    Arrangement& a = p.arrangement;
    // Negative bars clamp to 0, and an unchanged bar returns before any redraw or playback
    // restart.
    if (num < 0) num = 0;
    if (num == t.RedBar) return;
    // The old red column is redrawn only while it is visible; DrawRulerColumn counts columns from
    // 1, while RedBarColumn counts them from 0.
    if (a.RedBarColumn < kVisibleBars) DrawRulerColumn(p, a.RedBarColumn + 1, true);
    t.RedBar = num;
    RotPlayRestart(p);
    DrawRulerColumn(p, t.RedBar - a.FirstVisibleBar + 1, false);
    a.RedBarColumn = t.RedBar - a.FirstVisibleBar;
}

void PlotFaden(Program& p) {
    Transport& t = p.transport;
    Arrangement& a = p.arrangement;
    int64_t ms = p.engine.AGetTime(EngineClock::Mix);
    // Past 2^30 ms the clock is treated as overflowing: playback stops and OverflowRestart makes
    // the next TimerStepStart start it again.
    if (ms > 1073741824) {
        t.OverflowRestart = true;
        t.SongOffset = 0;
        AllStop(p, StopKind::Normal);
        return;
    }
    // Scaled by 882/5: 1000 ms gives 176400, the unit of PassStart and kBytesPerBar.
    t.Elapsed = MulDiv(FromInt(ms), 882, 5);
    if (t.Elapsed <= FromInt(32)) return;  // output not yet begun
    if (t.EffectRestartPending) {
        t.EffectRestartPending = false;
        EffektPlay(p, EffectStart::Alt);
    }
    if (t.PointerResetPending) {
        DefaultCursor(p);
        t.PointerResetPending = false;
    }

    bool range = t.LoopOn && t.LoopFirstBar > 0 && t.LoopLastBar > 0;
    int64_t d = Round(t.Elapsed + t.LoopBase);
    // Advances PassRead through the ring while the next pass has already begun. The advance stops
    // at the end of the filled ring, where the next start is no later than the current one, and it
    // never happens during a take or a bar loop. Without a loop, reaching the next pass ends
    // playback.
    for (;;) {
        int n = (t.PassRead + 1) % kPassRing;
        if (t.RecordMode || d < t.PassStart[size_t(n)] || range || t.PassStart[size_t(t.PassRead)] >= t.PassStart[size_t(n)])
            break;
        t.PassRead = n;
        if (!t.LoopOn) {
            t.Playing = false;
            t.ExportFinished = true;
            AllStop(p, StopKind::Normal);
            return;
        }
    }
    if (range) {
        int64_t loopBytes = int64_t(t.LoopLastBar - t.LoopFirstBar + 1) * kBytesPerBar;
        // Folds the position into the loop bars. For bars 3..4, loopBytes is 2*kBytesPerBar and d
        // runs from 2*kBytesPerBar up to just below 4*kBytesPerBar, so it starts again at bar 3.
        d = Round(t.Elapsed + t.LoopBase) % loopBytes + int64_t(t.LoopFirstBar - 1) * kBytesPerBar;
    } else {
        d -= t.PassStart[size_t(t.PassRead)];
    }

    int64_t h = roundDiv(d, kBytesPer10Ms);
    // The bar is rounded to hundredths and then truncated, so the cursor changes bar only once a
    // bar is complete.
    t.CursorBar = int(roundDiv(d, kBytesPerBarInt / 100) / 100);
    int ppb = a.View.PixelsPerBar;
    int e = int(roundDiv(roundDiv(d - int64_t(a.FirstVisibleBar) * kBytesPerBar, kBytesPerBarInt / 100) * ppb, 100));
    if (t.RedBar != t.CursorBar) {
        SetRot(p, t.CursorBar);
        t.RedBar = t.CursorBar;
    }
    // Seconds are scaled by 140/tempo: with h = 6000 and tempo 120, 6000*140/120 = 7000, and /100
    // gives 70 s.
    int s = int(roundDiv(roundDiv(h * 140, p.mix.Settings.Tempo), 100));

    uint32_t now = p.platform.GetClock().Now();
    if (t.TimeDisplayHold > 0) {
        // The signed difference stays correct when the millisecond clock wraps; while the hold
        // lasts, the tempo text set by tempoMoved stays up.
        if (int32_t(now - t.TimeDisplayHold) >= 0) t.TimeDisplayHold = 0;
    } else if (s != t.ShownSeconds || t.RedBar != t.ShownBar) {
        t.ShownBar = t.RedBar;
        char text[96];
        std::snprintf(text, sizeof text, "%d:%02d  %s %d", s / 60, s % 60, p.Text(M_BAR).c_str(), t.RedBar + 1);
        Textanzeige(p, "Mix", text);
    }
    t.ShownSeconds = s;

    // x is kept inside the visible track width; limited forces the redraw even when the clamped
    // column is unchanged.
    int x = std::clamp(e, 0, kVisibleBars * ppb);
    bool limited = x != e;
    if (x != t.CursorX || limited) {
        int column;
        if (t.CursorBar == 0 && a.FirstVisibleBar != 0) column = x;
        else if (IsSceneVisible(p, kSceneHaupt)) column = x;  // the overlay draws the line at this column
        else column = 0;
        t.CursorX = column;  // the overlay moves the line; the picture under it is untouched
        const int recTrack = p.studios.Rec.Track;
        if (t.RecordMode &&
            (IsSceneVisible(p, kSceneHaupt) || (recTrack == kSpecialTrack && IsSceneVisible(p, kSceneMatrix))))
            RecZeichne(p, x, recTrack);

        // jump: the cursor stands one bar before the loop's first bar (LoopFirstBar counts from 1)
        // and left of the view, so the view moves back to it.
        bool jump = t.LoopFirstBar == t.CursorBar + 1 && t.LoopFirstBar != a.FirstVisibleBar + 1 &&
                    t.CursorBar < a.FirstVisibleBar;
        if (jump) a.FirstVisibleBar = t.CursorBar;
        if (jump || (t.CursorBar >= a.FirstVisibleBar && t.CursorBar <= a.FirstVisibleBar + kVisibleBars) ||
            (t.CursorBar == 0 && a.FirstVisibleBar != 0)) {
            t.RedBar = t.CursorBar;
            int c = t.RedBar - a.FirstVisibleBar + 1;
            // A page turn happens when the cursor reaches the last visible columns or bar 0. The
            // view then moves on by kPageStep, is capped at kLastFirstBar, and goes back to 0 when
            // the cursor has wrapped to bar 0.
            if (jump || (c >= kVisibleBars - 1 && c <= kVisibleBars + 1) || t.RedBar == 0) {
                int oldFirst = a.FirstVisibleBar;
                if (!jump && t.RedBar != 0) a.FirstVisibleBar += kPageStep;
                t.RedBar = a.FirstVisibleBar;
                if (a.FirstVisibleBar > kLastFirstBar) {
                    a.FirstVisibleBar = kLastFirstBar;
                    t.RedBar = kLastBar;
                }
                if (t.CursorBar == 0 && t.PreviousCursorBar != 0) a.FirstVisibleBar = t.RedBar = 0;
                a.View.OriginTick = BarTick(a.FirstVisibleBar);
                t.RedBar = std::min(t.RedBar, kLastBar);
                int column2 = t.RedBar - a.FirstVisibleBar;
                if (column2 != a.RedBarColumn) {
                    a.RedBarColumn = column2;
                    UpdateRuler(p);
                }
                if (a.FirstVisibleBar != oldFirst || jump) ZSpuren(p);
            } else {
                // Within the page only the ruler's highlighted column moves.
                DrawRulerColumn(p, a.RedBarColumn + 1, true);
                DrawRulerColumn(p, c, false);
                a.RedBarColumn = c - 1;
            }
        }
    }
    t.PreviousCursorBar = t.CursorBar;
}

void VolBars(Program& p) {
    auto draw = [&](int meter, int obj, int level) {
        if (meter < 0) return;
        // The level is kept between 1 and 32767 before drawing; a negative meter handle draws
        // nothing.
        level = std::clamp(level, 1, 32767);
        p.gfx.GFX_VolBarDraw(meter, level, p.platform.Picture());
        const auto& c = p.screen.Objects[size_t(obj)].Coords;
        p.platform.Invalidate({c[0] + p.start.OriginX, c[1] + p.start.OriginY, c[8], c[9]});
    };
    const Transport& t = p.transport;
    bool voice = EffectPlaying(p);
    if (IsSceneVisible(p, kSceneMatrix)) draw(t.VolBar[1], P_HYPMETER, voice ? std::abs(p.engine.ARecPegel()) : 1);
    // The input's level shows before a take too, so that the gain can be set first.
    if (IsSceneVisible(p, kSceneMixer)) draw(t.VolBar[0], P_INMETER, p.engine.ARecPegel(1));
    if (IsSceneVisible(p, kSceneEffect) && !StretchLoaded(p))
        draw(t.VolBar[2], P_FXMETER, voice ? std::abs(p.engine.ARecPegel()) : 1);
}

bool TimerStepStart(Program& p) {
    Transport& t = p.transport;
    if (IsSceneVisible(p, kSceneMatrix) && EffectPlaying(p)) SequencerStepLights(p);

    uint32_t now = p.platform.GetClock().Now();
    // The unsigned subtraction keeps the gap right across a clock wrap; false means no step is due
    // yet, so only the sequencer lights ran.
    if (now - t.LastStepTime < kStepMs) return false;
    t.LastStepTime = now;
    // The counter wraps to 0 after 65525.
    t.TimerSteps = t.TimerSteps >= 65525 ? 0 : t.TimerSteps + 1;

    if (t.Playing || t.OverflowRestart) {
        // Every 20 seconds of playback, the pointer is set to its own position.
        if (now - t.LastNudge >= 20000) {
            t.LastNudge = now;
            int x, y;
            p.platform.PointerPosition(x, y);
            p.platform.SetPointerPosition(x, y);
        }
        if (t.OverflowRestart) {
            t.OverflowRestart = false;
            // With a bar loop on, playback restarts without the full stop; any effect loop that
            // was playing starts again after the stop.
            if (!(t.LoopOn && t.LoopFirstBar > 0)) {
                bool effectLoop = p.screen.Objects[L_FXLOOP].State && EffectPlaying(p);
                AllStop(p, StopKind::Normal);
                if (effectLoop) EffektPlay(p, EffectStart::Alt);
            }
            for (int obj : {B_LOOP, B_PLAY}) {
                p.screen.SetState(obj, 1);
                ShowActive(p, obj);
            }
            WaitCursor(p);
            PlayInit(p, PlayStart::Normal);
        }
    } else if (t.EditorOpenCountdown > kEditorOpenSteps) {
        t.EditorOpenCountdown = 0;
        OpenSampleEditor(p);
    } else if (t.EditorOpenCountdown > 0) {
        ++t.EditorOpenCountdown;
    }

    if (RestartCounting(t)) {
        ++t.RestartCountdown;
        if (t.RestartCountdown > kRestartSteps && RepeatKind(p) == 0) {
            WaitCursor(p);
            PlayInit(p, PlayStart::Normal);
            t.RestartCountdown = 0;
        }
    }
    if (t.TimerSteps % 100 == 99) PrepareMetronome(p);
    if (t.TimerSteps % 2 == 0) {
        VolBars(p);
        // The pointer returns when its restore time has passed, checked every second step together
        // with the meters.
        if (p.screen.PointerRestoreAt > 0 && int32_t(now - p.screen.PointerRestoreAt) >= 0) {
            p.engine.ASetCur(1);
            p.screen.PointerRestoreAt = 0;
            int x, y;
            p.platform.PointerPosition(x, y);
            p.platform.SetPointerPosition(x, y);
        }
    }
    return true;
}

void TimerStepEnd(Program& p) {
    Arrangement& a = p.arrangement;
    // A pending browser row takes this step; a scroll request from the slider waits until the next
    // one.
    if (ApplyPendingBrowserRow(p)) return;
    if (a.RequestedFirstBar != a.FirstVisibleBar) {
        a.FirstVisibleBar = a.RequestedFirstBar;
        a.View.OriginTick = BarTick(a.FirstVisibleBar);
        UpdateRuler(p);
        ZSpuren(p);
        return;
    }
    PointerAidsStep(p);
}

}  // namespace nubo
