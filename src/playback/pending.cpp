// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "playback/pointer_aids.h"
#include "playback/transport.h"
#include "playback/timer.h"
#include "startup/program.h"

namespace nubo {

void PlayUpdate(Program&, int) {}
void AllStop(Program& p, std::string_view) {
    p.transport.Playing = false;
    p.transport.Recording = false;
}
void TimerUpdate(Program&) {}
void StopScrollRepeat(Program&) {}

void PreviewSample(Program&) {}
void RotPlayRestart(Program&) {}
bool TransportBusy(Program&) { return false; }

void HideBalloon(Program&) {}
void MoveDragPicture(Program&, int, int, int, int) {}
void StepLeft(Program&) {}
void StepRight(Program&) {}
void RepeatScroll(Program&) {}

}  // namespace nubo
