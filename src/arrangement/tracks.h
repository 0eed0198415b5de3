#pragma once
// The arrangement's operations: every change of the track lists goes through here, which keeps
// them sorted, closed by an end mark, and marks what changed.
namespace nubo {

struct Program;

int PlaceSample(Program& p, int track, int position, int sampleNo);  // index, or -1 when refused
bool RemoveAt(Program& p, int track, int index);
int FindExact(const Program& p, int track, int position);             // index or -1
int FindAt(const Program& p, int track, int tick);                    // index whose extent holds tick, or -1
int FindLastAtOrBefore(const Program& p, int track, int tick);        // 0 when none
int PlacedLengthTicks(const Program& p, int track, int index);        // before a later sample cuts it
void ClearSelection(Program& p, int track);
bool ClearAllSelection(Program& p);  // true if anything was selected
void SelectAll(Program& p);
void DeleteSelected(Program& p);
void ClearArrangement(Program& p);   // empties all 17 tracks
void MarkAllTracksDirty(Program& p); // AlleSpurenNeu: tracks 0-15

}  // namespace nubo
