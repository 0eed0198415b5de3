// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "studios/effects.h"
#include "studios/user_samples.h"

namespace nubo {

bool StretchLoaded(const Program&) { return false; }
void SequencerStepLights(Program&) {}
void PrepareMetronome(Program&) {}
void PollStretchConversion(Program&) {}

void OpenHyperGenerator(Program&) {}
void MatrixPlay(Program&, std::string_view, int) {}
void MatrixLedChanged(Program&, int) {}
void StretchPanelShown(Program&) {}
void StretchPanelLeft(Program&) {}
void StretchQuestion(Program&) {}
int HyperRecordingPhase(Program&) { return 0; }
void FinishHyperRecording(Program&) {}
void HyperRauf(Program&) {}
void HyperRunter(Program&) {}
int DrumTextKlick(Program&, int, int, int, int) { return 0; }
void DropOnTimeStretch(Program&, int, bool) {}
void DropOnHyperGenerator(Program&, int) {}
void StretchSliderMoved(Program&, int, int) {}

}  // namespace nubo
