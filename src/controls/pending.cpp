// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sliders.h"

namespace nubo {

int MatrixMouseDown(Program&, int, int, int, int) { return -1; }
int MatrixMouseMove(Program&, int, int, int, int) { return -1; }
void SetupLedMatrix(Program&) {}

}  // namespace nubo
