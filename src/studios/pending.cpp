// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "studios/effects.h"
#include "studios/user_samples.h"

namespace nubo {

bool StretchLoaded(const Program&) { return false; }
void PrepareMetronome(Program&) {}
void PollStretchConversion(Program&) {}

void StretchPanelShown(Program&) {}
void StretchPanelLeft(Program&) {}
void StretchQuestion(Program&) {}
void DropOnTimeStretch(Program&, int, bool) {}
void StretchSliderMoved(Program&, int, int) {}

}  // namespace nubo
