#pragma once
// Transport: the arrangement turned into engine pieces, queued three bars ahead of the output,
// with the stop logic and the two single-sound previews.
#include <cstdint>
#include <string>
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

void PlayInit(Program& p, PlayStart start);
void PlayUpdate(Program& p, PlayPhase phase);
bool PlaySample(Program& p, int sampleNo, int track, int64_t zeitpos, int64_t dauer, int64_t sprung, int vol);
void StopTransport(Program& p, StopKind kind);
void AllStop(Program& p, StopKind kind);        // stop playback, studio voice, recording
void RotPlayRestart(Program& p);                        // restart from a new red bar while playing
void PreviewSample(Program& p);                         // the current sample alone
void PreviewFile(Program& p, const std::string& path);  // the dialog library's pre-listen callback

// Song end in ticks: the latest end of any track's last placed sample (with or without cuts).
int SongEndTicks(const Program& p, bool withCuts);

void SofortAus(Program& p, SofortKind kind);  // stop at once (quick slider, a take)
bool TransportBusy(Program& p);   // metronome, studio voice, recording or a pending restart running

}  // namespace nubo
