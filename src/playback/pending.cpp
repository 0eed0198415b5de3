// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "playback/pointer_aids.h"
#include "playback/transport.h"
#include "playback/timer.h"
#include "startup/program.h"

namespace nubo {

void StopScrollRepeat(Program&) {}
void SoundGroupBlink(Program&) {}
int RepeatKind(const Program&) { return 0; }
void PointerAidsStep(Program&) {}

}  // namespace nubo
