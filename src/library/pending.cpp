// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "library/library_file.h"
#include "library/archives.h"
#include "library/sorting.h"
#include "library/browser.h"

namespace nubo {

void LoadZEBs(Program&, std::string_view) {}
bool WriteLibraryFile(Program&, const std::string&) { return false; }
void OpenArchives(Program&, const std::string&, const std::string&) {}
void CloseArchives(Program&) {}
void SetNumberRanges(Program&) {}
void sorting(Program&, bool) {}
void SetPixelWidths(Program&) {}
void ResetBrowserList(Program&) {}
void SetSoundGroupAndSortMode(Program&, int, int) {}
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
