#pragma once
// The main loop: events, then the clock-driven work of one pass.
namespace nubo {

struct Program;
struct InputEvent;

void RunMainLoop(Program& p);   // returns when QuitRequested is set
void MainLoopStep(Program& p);  // the time-driven work of one pass
void DoEvents(Program& p);      // delivers every pending event to its handler

}  // namespace nubo
