#pragma once
// The arrangement's operations: every change of the track lists goes through here, which keeps
// them sorted, closed by an end mark, and marks what changed.
#include <vector>

namespace nubo {

struct Program;

int PlaceSample(Program& p, int track, int position, int sampleNo);  // index, or -1 when refused
bool RemoveAt(Program& p, int track, int index);
int RemoveAllOf(Program& p, int sampleNo);  // from all 17 tracks; the number removed
// The placed copies of samples that left the library (imloe) go; the tracks are redrawn when any did.
void RemovePlacedCopies(Program& p, const std::vector<int>& samples);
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

// Editing with pointer and keys; called by the screen's input, behaviour comes with editing.
void ArrangementPress(Program& p, int button, int shift, int x, int y, int mode);
void ArrangementMove(Program& p, int button, int shift, int x, int y, int mode);
// What a release leaves to the transport: the bar it made the red bar (-1: none), and whether it
// set the loop range (the loop restarts when it plays).
struct ReleaseFollowUp {
    int RedBar = -1;
    bool LoopSet = false;
};
ReleaseFollowUp ArrangementRelease(Program& p, int button, int shift, int x, int y, int mode);
// True when the release at (x, y) will move, copy or delete placed samples: the undo file is
// saved before it.
bool ReleaseChangesTracks(const Program& p, int button, int x, int y);
void EraserPress(Program& p, int button, int shift, int x, int y);
void EraserMove(Program& p, int button, int shift, int x, int y);
void EraserRelease(Program& p, int button, int shift, int x, int y);
void ClearDragState(Program& p);            // bar-row click and drag threshold at a press
void FinishSampleDrag(Program& p);          // a release ends a browser drag
bool SampleEditorPress(Program& p, int button, int shift, int x, int y);    // true: taken
bool SampleEditorMove(Program& p, int button, int shift, int x, int y);     // true: editing
bool SampleEditorRelease(Program& p, int button, int shift, int x, int y);  // true: an edit finished
void SelectAllPlaced(Program& p);
void ClearPlacedSelection(Program& p);
void CutSelection(Program& p);
void CopySelection(Program& p);
void PasteSelection(Program& p);
void DeleteSelectedPlaced(Program& p);

}  // namespace nubo
