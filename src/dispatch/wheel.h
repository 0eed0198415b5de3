#pragma once
// The mouse wheel scrolls what lies under the pointer: the arrangement through its bars, the
// browser through its rows; over a slider or fader it moves the knob, over the tempo knob by one
// BPM a notch.
namespace nubo {

struct Program;
struct InputEvent;

void WheelCommand(Program& p, const InputEvent& e);

}  // namespace nubo
