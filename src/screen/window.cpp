/*
 * Shows, raises and fully repaints the program's window, and flags the main loop to end.
 */
#include "screen/window.h"

#include "program/program.h"

namespace nubo {

void ZeigeWindow(Program& p) {
    p.platform.ShowWindow();
    p.platform.RaiseWindow();
    p.platform.Invalidate(p.platform.Picture().bounds());
    p.platform.Present();
}

void RequestQuit(Program& p) { p.start.QuitRequested = true; }

}  // namespace nubo
