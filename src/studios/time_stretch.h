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
// After an import: asks once per import whether to convert a loop off 140 BPM (and, while the
// import converts, whether to stop after a click or Escape). Convert: the loop is to be converted;
// OpenPanelAndConvert: the answer was yes just now, and the panel opens first (the dispatcher
// opens it, then ConversionPanelOpened). The whole sequence is the dispatcher's Umwandlung.
enum class ConversionStep { None, Convert, OpenPanelAndConvert };
ConversionStep AskConversion(Program& p, int sampleNo);
// The panel just opened for an import's conversion: the window shown, pending presses dropped.
void ConversionPanelOpened(Program& p);
// Converts the loop into the time-stretch results; the imported entry then leaves the library
// (as does one that cannot be read to its end, with a message). progress/count: which file of
// the import this is, shown while it converts. The result's number; 0 when nothing was
// converted, -1 when no result could be written (told).
int ConvertImport(Program& p, int sampleNo, int progress, int count);
// Both tempo texts of the panel, when it shows.
void StretchTexts(Program& p);
// Button 314: the marked browser loops are converted to 140 BPM, one per timer step. The
// dispatcher's StartBatchConversion sequences it: the queue (false: nothing marked), playback
// stopped, the batch begun, the panel opened.
bool QueueBatchConversion(Program& p);
void BeginBatchConversion(Program& p);
// One timer step of a batch. Converted: a loop's conversion ran (Result: its number, 0 when it
// could not be read, -1 when no result could be written); the dispatcher enters a result, then
// BatchStepShown. Done: the queue is through (Result: the last result, else 0); the dispatcher
// closes the panel, shows the last result's group and then BatchConversionMessage.
struct BatchStep {
    enum Kind { Idle, Converted, Done };
    Kind Step = Idle;
    int Result = 0;
};
BatchStep PollStretchConversion(Program& p);
void BatchStepShown(Program& p, int result);
void BatchConversionMessage(Program& p);
// A press or key while a batch runs asks whether to stop it; true when stopped (the loops
// converted so far stay; the dispatcher closes the panel and shows the last one's group).
bool StretchQuestion(Program& p);
// The panel's buttons: loop LED 312 and metronome switch 313 after their State toggled.
void StretchLoopClicked(Program& p);
void MetronomeClicked(Program& p);

}  // namespace nubo
