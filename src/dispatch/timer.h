#pragma once
// Clock-driven work: the timer steps of the main loop, the play cursor and time display, meters.
#include <cstdint>

namespace nubo {

struct Program;

constexpr uint32_t kTimerStepMs = 20;  // the timer steps' spacing

// The timer's step, every main-loop pass, in two halves around what the dispatcher's TimerUpdate
// sequences between them (a batch conversion's loop). Start: false when no step is due (steps
// come at least 20 ms apart); then End.
bool TimerStepStart(Program& p);
void TimerStepEnd(Program& p);
void PlotFaden(Program& p);     // from PlayUpdate: song position, cursor line, paging, song end
void SetRot(Program& p, int num);  // make bar num the red bar
void VolBars(Program& p);       // the three level meters

}  // namespace nubo
