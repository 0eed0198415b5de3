#pragma once
// Recording the hyper generator's output as a user sample of group 11. HyperRecordingPhase and
// FinishHyperRecording are declared with the studio voice (effects.h).

namespace nubo {

struct Program;

// The first phase, once all playback stopped: the engine starts writing the studio voice into a
// new result file and the sequence starts over.
void StartHyperRecording(Program& p);

}  // namespace nubo
