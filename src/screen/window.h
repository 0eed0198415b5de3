#pragma once
// The program's one window as the logic sees it.
namespace nubo {

struct Program;

void ZeigeWindow(Program& p);  // show, raise and repaint the window
void RequestQuit(Program& p);  // the main loop ends after this pass

}  // namespace nubo
