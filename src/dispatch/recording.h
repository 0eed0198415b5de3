#pragma once
// Recording the sound card's input onto a track while the song plays: the record button, the
// growing hatched bar on the track, and the end of a take, which becomes a user sample placed
// where the take began.
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

void RecordButton(Program& p);  // the record button went on (starts a take) or off (stops all)
void StartRecording(Program& p);
// Called by AllStop while a take runs with the mix: completes the take and keeps it.
void EndRecording(Program& p, StopKind kind);
// Draws the recording bar of track spur up to x offset position (pixels from the track area's
// left edge); a position below 1 or below the drawn length starts the bar again at |position|.
void RecZeichne(Program& p, int position, int spur);

// A take of at most this many bytes (header included) stays on disk but becomes no sample.
constexpr int64_t kShortestTakeFile = 8001;

}  // namespace nubo
