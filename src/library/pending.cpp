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

void SButt(Program&, int) {}
void ResetBrowserScroll(Program&) {}
void SampiAus(Program&) {}
bool DragPictureShown(Program&) { return false; }
void ClearBrowserSelection(Program&) {}
int BrowserSelectedSample(Program&) { return 0; }
int SampleKlick(Program&, int, int, int, int) { return 0; }
void ShowSampleMenu(Program&, int, int) {}
void ScrollUp(Program&) {}
void ScrollDown(Program&) {}
bool BrowserHasMarks(Program&) { return false; }
void ClearMarksAndRedraw(Program&) {}
void DeleteMarkedSamples(Program&) {}

}  // namespace nubo
