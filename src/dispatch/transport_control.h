#pragma once
// Starting and stopping the song, and what that makes the other features do: a start stops the
// studio voice and brings the red bar into view; a stop ends the studio voice and a running take;
// the play cursor's follow-up on every engine step (paging, the song end) comes with each update.
#include "program/modes.h"

namespace nubo {

struct Program;

void PlayInit(Program& p, PlayStart start);
void PlayUpdate(Program& p, PlayPhase phase);
void AllStop(Program& p, StopKind kind);        // stop playback, studio voice, recording
void RotPlayRestart(Program& p);                // restart from a new red bar while playing
void PreviewSample(Program& p);                 // the current sample alone
void SofortAus(Program& p, SofortKind kind);    // stop at once (quick slider, a take)
bool TransportBusy(Program& p);  // metronome, studio voice, recording or a pending restart running

}  // namespace nubo
