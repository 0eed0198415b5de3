#pragma once
// Transport: the arrangement turned into engine pieces, queued three bars ahead of the output,
// with the stop logic and the two single-sound previews.
#include <cstdint>
#include <string>
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

// A start from the red bar, in the steps the dispatcher's PlayInit sequences around the studio
// voice and the view: PlayBegin (false: nothing to play, stopped), PlayPositions (the mix settings
// to the engine; the first visible bar the red bar needs, -1 when the view may stay),
// PlayQueueFromRedBar, the first updates, PlayRun.
bool PlayBegin(Program& p, PlayStart start);
int PlayPositions(Program& p);
void PlayQueueFromRedBar(Program& p);
void PlayRun(Program& p);
// Queue the pieces of the next three bars to the engine (the dispatcher's PlayUpdate, after the
// play cursor has followed the output).
void QueuePieces(Program& p, PlayPhase phase);
bool PlaySample(Program& p, int sampleNo, int track, int64_t zeitpos, int64_t dauer, int64_t sprung, int vol);
void StopTransport(Program& p, StopKind kind);
void PreviewFile(Program& p, const std::string& path);  // the dialog library's pre-listen callback
void ClearPlayCursor(Program& p);                       // take the cursor line off the screen

// Song end in ticks: the latest end of any track's last placed sample (with or without cuts).
int SongEndTicks(const Program& p, bool withCuts);

}  // namespace nubo
