// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "library/browser.h"
#include "library/library_state.h"
#include "startup/program.h"

namespace nubo {

void ResetBrowserList(Program&) {}
void SetSoundGroupAndSortMode(Program& p, int group, int sortMode) {
    p.library.BrowserGroup = group;
    p.library.SortMode = sortMode;
}
void ResetBrowserScroll(Program&) {}
void SButt(Program&, int) {}

}  // namespace nubo
