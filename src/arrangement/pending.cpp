// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "arrangement/tracks.h"
#include "arrangement/view.h"

namespace nubo {

void InitSampleBlocks(Program&) {}
void ResetView(Program&) {}
void RedrawBarDisplay(Program&) {}

}  // namespace nubo
