// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "studios/effects.h"
#include "studios/user_samples.h"

namespace nubo {

void SequencerStepLights(Program&) {}

void OpenHyperGenerator(Program&) {}
void MatrixPlay(Program&, std::string_view, int) {}
void MatrixLedChanged(Program&, int) {}
int HyperRecordingPhase(Program&) { return 0; }
void FinishHyperRecording(Program&) {}
void HyperRauf(Program&) {}
void HyperRunter(Program&) {}
int DrumTextKlick(Program&, int, int, int, int) { return 0; }
void DropOnHyperGenerator(Program&, int) {}

}  // namespace nubo
