#pragma once
// The sample browser: sound-group pages of sample buttons.
namespace nubo {

struct Program;

void ResetBrowserList(Program& p);  // reset the browser's list position values
void SetSoundGroupAndSortMode(Program& p, int group, int sortMode);

// Called by the screen (scenes, input); their behaviour comes with the browser.
void SButt(Program& p, int group);             // draw the group's page of sample buttons
void ResetBrowserScroll(Program& p);
void SampiAus(Program& p);                     // end a sample drag, hide the drag picture
bool DragPictureShown(Program& p);
void ClearBrowserSelection(Program& p);        // no browser sample selected
int BrowserSelectedSample(Program& p);         // 0 = none
int SampleKlick(Program& p, int button, int shift, int x, int y);  // -1: taken
void ShowSampleMenu(Program& p, int x, int y);
void ScrollUp(Program& p);
void ScrollDown(Program& p);
bool BrowserHasMarks(Program& p);
void ClearMarksAndRedraw(Program& p);
void DeleteMarkedSamples(Program& p);

}  // namespace nubo
