#pragma once
// A slider's new value turned into its effect: an engine parameter, a view scroll, a studio value.
namespace nubo {

struct Program;

int SetRegler(Program& p, int handle);  // -1: a slider's value was applied

}  // namespace nubo
