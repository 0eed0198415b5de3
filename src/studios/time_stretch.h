#pragma once
// The time-stretch studio: a panel (scene bit 16) that changes one library sample's tempo
// without changing its pitch. Its tempo is detected from its length, two sliders set source and
// target, the studio voice plays it stretched in a loop (with an optional metronome on the
// target's beats), imports off the song's tempo are offered a conversion, and the marked
// browser loops can be converted in one go. The panel's other entry points (drop, sliders,
// scene changes, the questions on a press) are declared with the studio voice in effects.h.
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

// Detects the tempo of a library sample, sets SourceBPM and ZielBPM and the sliders; returns the
// detected tempo (before limiting to 70..280).
int Wav2Bpm(Program& p, int sampleNo);
// False when a sample was to be loaded and could not be.
bool StretchPlay(Program& p, StretchStart start);
// After an import: asks once per import whether to convert a loop off 140 BPM, and converts it
// (and, with that answer, the import's further loops) into the time-stretch results; the
// imported entry then leaves the library (as does one that cannot be read to its end, with a
// message). progress/count: which file of the import this is, shown while it converts. The
// result's number; 0 when nothing was converted, -1 when no result could be written (told).
int Umwandlung(Program& p, int sampleNo, int progress = 1, int count = 1);
// Both tempo texts of the panel, when it shows.
void StretchTexts(Program& p);
// Button 314: the marked browser loops are converted to 140 BPM, one per timer step.
void StartBatchConversion(Program& p);
// The panel's buttons: loop LED 312 and metronome switch 313 after their State toggled.
void StretchLoopClicked(Program& p);
void MetronomeClicked(Program& p);

}  // namespace nubo
