#pragma once
// The undo history: every change of the song is a step that Ctrl+Z takes back and Ctrl+Shift+Z or
// Ctrl+Y brings again. A point of the history keeps the tracks it did not change shared with the
// point before it, so a step costs the tracks it changed, not a whole mix.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "program/arrangement_state.h"
#include "program/mix_state.h"

namespace nubo {

struct Program;

// What a step did where the change alone cannot tell (a paste and a drop both add loops).
enum class StepKind { Auto, Place, Copy, Paste, Cut, Delete, Erase, Move, Record, Rename, NewMix, LoadMix };

using TrackContent = std::vector<PlacedSample>;  // the placed samples of a track, selection cleared
using SampleNames = std::map<int, std::pair<std::string, std::string>>;

// The song at one point of the history: what a mix file stores, plus the master volume and the
// names of the samples renamed in this run.
struct SongPoint {
    std::array<std::shared_ptr<const TrackContent>, kTrackCount> Tracks;
    MixSettings Settings;
    std::shared_ptr<const std::array<MixExtraRecord, 10>> Extra;  // changes only with a load: shared
    std::array<uint8_t, 18> DrumSwitches{};
    int MasterVolume = 0;
    std::shared_ptr<const SampleNames> Names;
    std::string MixName, MixPath;  // the mix file the song belongs to
    std::string Label;             // what the step to this point did ("move 3 loops")
    bool Replaced = false;         // the step to this point was a new or a loaded mix
    uint32_t Song = 0;             // counts the new and loaded mixes: each has its saved state
};

struct EditHistory {
    static constexpr size_t kMaxSteps = 500;  // the oldest go beyond this
    std::deque<SongPoint> Points;             // the oldest first; never empty once started
    size_t Current = 0;                       // the point the song is at
    std::map<uint32_t, SongPoint> Saved;      // by SongPoint::Song: as last saved or loaded
    std::set<int> WatchedNames;               // samples whose names the history follows
    StepKind Pending = StepKind::Auto;        // the kind of the next step, told by the dispatcher
    std::string Shown;                        // what the status line last said of a step
};

// Starts the history at the song as it is (the start mix): nothing to undo, the song saved.
void StartHistory(Program& p);
// The dispatcher tells what the next step is when the change alone does not say it.
void NoteStepKind(Program& p, StepKind kind);
// Makes the song's changes since the last point a step; false when nothing changed. Without a
// history yet, the song as it is becomes its start.
bool RecordStep(Program& p, StepKind kind = StepKind::Auto);
// Back one step or forward one; the status line says which step. False when there is none.
bool UndoStep(Program& p);
bool RedoStep(Program& p);
// The song was saved to or loaded from the current mix file: undo back to here is unmodified.
void MarkHistorySaved(Program& p);
// The names of sample n are followed from now on (before a rename dialog).
void WatchSampleNames(Program& p, int n);
// Samples that left the library: points that hold their placed copies drop them, as the tracks did.
void ForgetSamplesInHistory(Program& p, const std::vector<int>& samples);

size_t HistoryStepCount(const Program& p);  // steps that can be undone
size_t HistoryRedoCount(const Program& p);  // steps that can be redone
size_t HistoryBytes(const Program& p);      // memory the points hold (shared tracks counted once)

}  // namespace nubo
