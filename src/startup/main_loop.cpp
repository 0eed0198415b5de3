#include "startup/main_loop.h"

#include "dispatch/follow_ups.h"
#include "dispatch/input.h"
#include "dispatch/shutdown.h"
#include "platform/session_end.h"
#include "platform/test_points.h"
#include "dispatch/timer.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "studios/effects.h"

namespace nubo {

void DoEvents(Program& p) {
    InputEvent e;
    while (p.platform.PollEvent(e)) DispatchEvent(p, e);
    p.platform.Present();
}

void RunMainLoop(Program& p) {
    Startup& s = p.start;
    WaitCursor(p);
    TestPoint("main loop");
    for (;;) {
        if (s.PassCount < 200 && ++s.PassCount == 200) DefaultCursor(p);
        DoEvents(p);
        if (SessionEnding() && !s.ShuttingDown) EndSession(p);
        if (s.QuitRequested) break;
        MainLoopStep(p);
        // The engine plays on its own thread, so the loop may wait for the next event instead of
        // spinning.
        p.platform.WaitForEvent(PassWait(p));
    }
}

// 5 ms while anything plays keeps the meters and the play cursor smooth; a fade draws a step per
// frame of a 60 Hz screen; otherwise nothing changes before the next timer step, and an idle
// window wakes 50 times a second instead of 200.
uint32_t PassWait(const Program& p) {
    const Transport& t = p.transport;
    if (p.start.EngineReady <= 0 || t.Playing || t.Recording || EffectPlaying(p)) return 5;
    if (!p.screen.FadeQueue.empty()) return 16;
    uint32_t since = p.platform.GetClock().Now() - t.LastStepTime;
    return since < kTimerStepMs ? kTimerStepMs - since : 5;  // steps stopped (setup mode): as before
}

void MainLoopStep(Program& p) {
    Startup& s = p.start;
    if (s.EngineReady <= 0) return;
    if (s.SetupMode == 0) {
        p.engine.DPlayUpdate();
        SoundGroupBlinkCommand(p);
        TimerUpdate(p);
        if (s.EngineReady <= 0) return;
        if (p.transport.Playing) PlayUpdate(p, PlayPhase::Regular);
        if (p.transport.Recording) {
            s.EngineStatus = p.engine.ARecTimer();
            if (s.EngineStatus & 0x10) {
                p.transport.RecCutShown = true;  // said here once, not again by the end of the take
                AllStop(p, StopKind::Normal);
                p.dialogs.MsgBox(p.Text(M_REC_CUT), p.Text(M_REC_CUT_T), MsgButtons::Ok, MsgIcon::Warning);
            }
        }
    }
    Blender(p);
}

}  // namespace nubo
