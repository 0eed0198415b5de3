#pragma once
// The main loop: events, then the clock-driven work of one pass.
#include <cstdint>

namespace nubo {

struct Program;
struct InputEvent;

void RunMainLoop(Program& p);   // returns when QuitRequested is set
void MainLoopStep(Program& p);  // the time-driven work of one pass
void DoEvents(Program& p);      // delivers every pending event to its handler
uint32_t PassWait(const Program& p);  // ms a pass may wait for the next event

}  // namespace nubo
