#pragma once
// Clock-driven work of the main loop.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void TimerUpdate(Program& p);

}  // namespace nubo
