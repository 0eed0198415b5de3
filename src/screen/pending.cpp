// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "screen/commands.h"

namespace nubo {

void ApplyTrackSettings(Program&) {}

}  // namespace nubo
