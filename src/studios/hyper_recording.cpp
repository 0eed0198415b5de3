// Recording the hyper generator: the studio voice's output written into a result file while the
// sequence plays, entered as a user sample when the recording ends.
#include "studios/hyper_recording.h"

#include "program/objects.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "studios/effects.h"
#include "studios/results.h"

namespace nubo {

int HyperRecordingPhase(Program& p) { return p.studios.Hyper.RecordingPhase; }

void StartHyperRecording(Program& p) {
    HyperSounds& h = p.studios.Hyper;
    p.engine.ArmVoiceTake();
    h.RecordingPhase = 1;
    TimeEffektSave(p, ResultKind::Hyper);
    MatrixPlay(p, MatrixStart::Neu, 0);
    DefaultCursor(p);
}

int FinishHyperRecording(Program& p) {
    HyperSounds& h = p.studios.Hyper;
    if (h.RecordingPhase == 0) return 0;
    h.RecordingPhase = 2;
    int sample = TimeEffektSave(p, ResultKind::Hyper);
    h.RecordingPhase = 0;
    p.screen.SetState(B_HRECORD, 0);
    return sample;
}

}  // namespace nubo
