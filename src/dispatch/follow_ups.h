#pragma once
// What one feature makes another do, sequenced around the feature's own call: the features
// below stay side by side and never call one another to get it done.
namespace nubo {

struct Program;

// A press on the bar row; a playing song restarts from the pressed column. -1 when taken.
int RulerClick(Program& p, int button, int shift, int x, int y);
// A double click on the bar row: the view scrolls to the column, the red bar moves and a playing
// song restarts from it.
void RulerDoubleClickCommand(Program& p);
// The browser's scroll buttons: one row, then repeated while held (the pointer aids' timer).
void ScrollUpCommand(Program& p);
void ScrollDownCommand(Program& p);
// The arrangement's share of a press, move or release: a press stops a running take first; a
// release that changes the tracks saves the undo file first, and the red bar it set or the loop
// range it drew restart a playing song.
void ArrangementPressCommand(Program& p, int button, int shift, int x, int y, int mode);
void ArrangementReleaseCommand(Program& p, int button, int shift, int x, int y, int mode);
// A press on the sample editor's handles (true: taken) saves the undo file before the edit; its
// volume slider (the quick slider) saves it once per opening.
bool SampleEditorPressCommand(Program& p, int button, int shift, int x, int y);
void SampleEditorVolumeCommand(Program& p, int value);

// A press on the browser (SampleKlick): the eraser deletes a user sample, the right button stops
// playback and opens the sample menu. -1 when taken.
int SampleClick(Program& p, int button, int shift, int x, int y);
// The sample menu at a screen point: sorting, renaming (playback stops first, the tracks show
// the new labels) and deleting.
void SampleMenuCommand(Program& p, int x, int y);
// Deletes the marked browser samples, or else the current one (imloe), and their placed copies.
void DeleteSamplesCommand(Program& p);
// The disk button's menu: load, save, import and export.
void ShowDiskMenu(Program& p, int x, int y);
// Key lock (Ctrl+K, the disk menu): the tempo keeps the key. Saved with the mix; the last choice
// is also kept in the settings folder as the choice of the next start.
void KeyLockCommand(Program& p);
bool ReadKeyLockSetting(const Program& p);
// The sound-group blink before each TimerUpdate; with no group lit the remembered one is chosen.
void SoundGroupBlinkCommand(Program& p);

// A studio result entered as a sample: the browser's lists rebuilt, and with showGroup the
// browser switched to its sound group with GroupChoice::Save (the new sample shown marked).
void ShowStudioResult(Program& p, int sample, bool showGroup);
// The time-stretch panel opened (the button lit, the main picture beside it) or closed.
void OpenStretchPanel(Program& p);
void CloseStretchPanel(Program& p);
// A library sample dropped on the time-stretch button: taken, the panel opened, the preview played.
void DropOnTimeStretchCommand(Program& p, int sample, bool sceneChange);
// Button 314: the marked loops queued, playback stopped, the batch begun in the opened panel.
void StartBatchConversion(Program& p);
// A press or key while a batch runs asks whether to stop it; when stopped, the panel closes and
// the last result's group shows.
void StretchQuestionCommand(Program& p);
// One loop of a running batch: its result entered (its group only at the end); at the end the
// panel closes and the last result shows marked in its group.
void StretchConversionStep(Program& p);
// Every main-loop pass: the timer's step, with a running batch's next loop converted in between.
void TimerUpdate(Program& p);

}  // namespace nubo
