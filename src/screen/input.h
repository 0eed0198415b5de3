#pragma once
// Pointer and keyboard input: every event reaches its receiver here.
namespace nubo {

struct Program;
struct InputEvent;

void DispatchEvent(Program& p, const InputEvent& e);
void Form_KeyDown(Program& p, int key, int shift);
void Form_KeyPress(Program& p, int key);
void FMouseDown(Program& p, int button, int shift, int x, int y);
void FMouseMove(Program& p, int button, int shift, int x, int y);
void FMouseUp(Program& p, int button, int shift, int x, int y);
void Form_DblClick(Program& p);

}  // namespace nubo
