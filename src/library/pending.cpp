// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "library/browser.h"

namespace nubo {

void ResetBrowserList(Program&) {}
void ResetBrowserScroll(Program&) {}
void SButt(Program&, int) {}

}  // namespace nubo
