#pragma once
// The hyper generator's step sequencer: the pattern store, the step table the studio voice plays,
// the step lights that follow it, and the scene's pattern buttons. MatrixPlay, MatrixLedChanged,
// OpenHyperGenerator and SequencerStepLights are declared with the studio voice (effects.h).
#include <array>

namespace nubo {

struct Program;

void GetTaktLeds(Program& p, int pattern);  // the matrix's rows into the pattern
void SetTaktLeds(Program& p, int pattern);  // the pattern into the matrix (while the scene shows)
// The table as the engine gets it: 64 entries of 0 (rest) or row + 1, the enabled patterns in
// order, the highest row winning a shared step.
std::array<int, 64> StepTable(const Program& p, int* chainLength = nullptr);
void ClearSequencerLights(Program& p);  // the voice stopped: step and pattern LEDs out

// The scene's buttons (their State already toggled by the click).
void PatternSelected(Program& p, int obj);  // B_PAT1..4
bool PatternChainToggled(Program& p, int obj);  // B_CHAIN1..4; false: the last one, switched back on
void MatrixReset(Program& p);               // B_RESET

}  // namespace nubo
