// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "library/browser.h"

namespace nubo {

// Each entry point here gives an empty answer (0, false or ""), so callers see no sample picked,
// no drag, no selection and no marks.
void ResetBrowserList(Program&) {}
void ResetBrowserScroll(Program&) {}
void SButt(Program&, int) {}
int CurrentSample(const Program&) { return 0; }
// Both cuts are set to 0, so a caller never reads the values it passed in.
void PreListenCuts(const Program&, int& cutStart, int& cutEnd) { cutStart = cutEnd = 0; }
bool ApplyPendingBrowserRow(Program&) { return false; }
bool BrowserDragRunning(const Program&) { return false; }
int DraggedSample(const Program&) { return 0; }
std::string BrowserHelpText(Program&, int, int) { return ""; }
void BrowserRowStep(Program&, int) {}
void MoveBrowserDrag(Program&) {}
void ReselectLastGroup(Program&) {}

void SampiAus(Program&) {}
bool DragPictureShown(Program&) { return false; }
void ClearBrowserSelection(Program&) {}
int BrowserSelectedSample(Program&) { return 0; }
// Returning 0 reports the press as not taken, leaving it to the caller.
int SampleKlick(Program&, int, int, int, int) { return 0; }
void ShowSampleMenu(Program&, int, int) {}
void ScrollUp(Program&) {}
void ScrollDown(Program&) {}
bool BrowserHasMarks(Program&) { return false; }
void ClearMarksAndRedraw(Program&) {}
void DeleteMarkedSamples(Program&) {}

}  // namespace nubo
