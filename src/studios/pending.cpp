// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "studios/effects.h"
#include "studios/user_samples.h"

namespace nubo {

void Effektstop(Program&, std::string_view) {}
void RestoreStudioLoopChoices(Program&) {}
bool EffectPlaying(const Program&) { return false; }
void EffektPlay(Program&, std::string_view) {}
bool StretchLoaded(const Program&) { return false; }
void SequencerStepLights(Program&) {}
void PrepareMetronome(Program&) {}
void PollStretchConversion(Program&) {}
void WaveImportCommand(Program&) {}

}  // namespace nubo
