#pragma once
// Clock-driven work: the timer steps of the main loop, the play cursor and time display, meters.
#include <cstdint>

namespace nubo {

struct Program;

constexpr uint32_t kTimerStepMs = 20;  // the timer steps' spacing

void TimerUpdate(Program& p);   // every main-loop pass; steps at least 20 ms apart
void PlotFaden(Program& p);     // from PlayUpdate: song position, cursor line, paging, song end
void SetRot(Program& p, int num);  // make bar num the red bar
void VolBars(Program& p);       // the three level meters
void ClearPlayCursor(Program& p);  // take the cursor line off the screen

}  // namespace nubo
