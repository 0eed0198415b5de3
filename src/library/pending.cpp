// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "library/browser.h"

namespace nubo {

void ResetBrowserList(Program&) {}
void ResetBrowserScroll(Program&) {}
void SButt(Program&, int) {}
int CurrentSample(const Program&) { return 0; }
void PreListenCuts(const Program&, int& cutStart, int& cutEnd) { cutStart = cutEnd = 0; }
bool ApplyPendingBrowserRow(Program&) { return false; }
bool BrowserDragRunning(const Program&) { return false; }
int DraggedSample(const Program&) { return 0; }
std::string BrowserHelpText(Program&, int, int) { return ""; }
void BrowserRowStep(Program&, int) {}
void MoveBrowserDrag(Program&) {}
void ReselectLastGroup(Program&) {}

}  // namespace nubo
