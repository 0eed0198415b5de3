#pragma once
// The sample browser: sound-group pages of sample buttons.
#include <string>
#include <vector>

namespace nubo {

struct Program;

void ResetBrowserList(Program& p);  // reset the browser's list position values
void SetSoundGroupAndSortMode(Program& p, int group, int sortMode);
void ResetBrowserScroll(Program& p);  // first row 0, scroll slider to the top
void SButt(Program& p, int group);    // redraw the browser page of a group
int CurrentSample(const Program& p);  // the sample last picked
void PreListenCuts(const Program& p, int& cutStart, int& cutEnd);  // cuts of a picked placed sample
bool ApplyPendingBrowserRow(Program& p);  // a scroll request of the browser; true when applied
bool BrowserDragRunning(const Program& p);  // a sample is dragged from the browser
int DraggedSample(const Program& p);
std::string BrowserHelpText(Program& p, int x, int y);  // two name lines of the entry at a layout point
void BrowserRowStep(Program& p, int delta);  // one row up (-1) or down (1)
void MoveBrowserDrag(Program& p);  // the drag picture follows the pointer

// Called by the screen (scenes, input); their behaviour comes with the browser.
void SampiAus(Program& p);                     // end a sample drag, hide the drag picture
bool DragPictureShown(Program& p);
void EndBrowserDrag(Program& p);  // end a sample drag from the browser in progress
void ClearBrowserSelection(Program& p);        // no browser sample selected
int BrowserSelectedSample(Program& p);         // 0 = none
// A press on the browser: -1 taken, 0 not; a press that deletes (the eraser on a user sample) or
// opens the sample menu (the right button) is left to the caller.
constexpr int kSampleKlickErase = -2;
constexpr int kSampleKlickMenu = -3;
int SampleKlick(Program& p, int button, int shift, int x, int y);
// The sample menu: the sort modes are chosen here; renaming and deleting (kSampleMenuRename,
// kSampleMenuDelete) are returned to the caller, else -1.
constexpr int kSampleMenuRename = 4;
constexpr int kSampleMenuDelete = 5;
int ShowSampleMenu(Program& p, int x, int y);
void ScrollUp(Program& p);
void ScrollDown(Program& p);
bool BrowserHasMarks(Program& p);
void ClearMarksAndRedraw(Program& p);
void BrowserSliderMoved(Program& p, int value);  // the scroll slider (object 5) moved

void ShowGroupPage(Program& p, int group);  // lay out and draw the page of a group
void SetVScroll(Program& p);                // after FirstRow changed: slider and page
void ClearMarks(Program& p);
// Marks the buttons a rubber band touches (layout coordinates).
// Marks the browser blocks a band touches and clears the tracks' selection; true when it did
// (the caller redraws the tracks).
bool SelSa(Program& p, int shift, int x, int y, int width, int height);
void StartSampleDrag(Program& p, int button);  // the page button's sample follows the pointer
int BrowserScrollStep(const Program& p);       // the scroll slider's step for the page shown
std::vector<std::string> SampleMenuItems(const Program& p);  // the sample menu for CurrentSample

}  // namespace nubo
