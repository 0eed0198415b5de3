#pragma once
// The pointer's looks while the program works: wait, normal, hidden, eraser.
namespace nubo {

struct Program;

void WaitCursor(Program& p);
void DefaultCursor(Program& p);
void NullCursor(Program& p);
void EraseCursor(Program& p);

}  // namespace nubo
