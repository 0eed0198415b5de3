// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sliders.h"

namespace nubo {

int TastaturMouseDown(Program&, int, int, int, int) { return -1; }
int TastaturMouseMove(Program&, int, int, int, int) { return -1; }
int TastaturGetWert(Program&) { return -1; }
int MatrixMouseDown(Program&, int, int, int, int) { return -1; }
int MatrixMouseMove(Program&, int, int, int, int) { return -1; }
void SetupKeyboard(Program&) {}
void SetupLedMatrix(Program&) {}

}  // namespace nubo
