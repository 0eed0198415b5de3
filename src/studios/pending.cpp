// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "studios/effects.h"

namespace nubo {

void Effektstop(Program&, std::string_view) {}
void RestoreStudioLoopChoices(Program&) {}

}  // namespace nubo
