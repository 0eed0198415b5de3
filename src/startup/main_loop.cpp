#include "startup/main_loop.h"

#include "playback/timer.h"
#include "playback/transport.h"
#include "screen/fades.h"
#include "dispatch/input.h"
#include "dispatch/shutdown.h"
#include "platform/session_end.h"
#include "program/program.h"
#include "screen/cursors.h"

namespace nubo {

void DoEvents(Program& p) {
    InputEvent e;
    while (p.platform.PollEvent(e)) DispatchEvent(p, e);
    p.platform.Present();
}

void RunMainLoop(Program& p) {
    Startup& s = p.start;
    WaitCursor(p);
    for (;;) {
        if (s.PassCount < 200 && ++s.PassCount == 200) DefaultCursor(p);
        DoEvents(p);
        if (SessionEnding() && !s.ShuttingDown) EndSession(p);
        if (s.QuitRequested) break;
        MainLoopStep(p);
        // The engine plays on its own thread, so the loop may wait for the next event instead of
        // spinning; 5 ms keeps fades, meters and the play cursor smooth.
        p.platform.WaitForEvent(5);
    }
}

void MainLoopStep(Program& p) {
    Startup& s = p.start;
    if (s.EngineReady <= 0) return;
    if (s.SetupMode == 0) {
        p.engine.DPlayUpdate();
        TimerUpdate(p);
        if (s.EngineReady <= 0) return;
        if (p.transport.Playing) PlayUpdate(p, 0);
        if (p.transport.Recording) {
            s.EngineStatus = p.engine.ARecTimer();
            if (s.EngineStatus & 0x10) {
                AllStop(p, "Normal");
                p.dialogs.MsgBox(p.Text(14), p.Text(15), MsgButtons::Ok, MsgIcon::Warning);
            }
        }
    }
    Blender(p);
}

}  // namespace nubo
