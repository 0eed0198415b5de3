// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "arrangement/editing.h"

namespace nubo {

void InitSampleBlocks(Program&) {}
void ResetView(Program&) {}
void RedrawBarDisplay(Program&) {}
void SetFirstVisibleBar(Program&, int) {}
void DrawRulerColumn(Program&, int, bool) {}
void UpdateRuler(Program&) {}
void ZSpuren(Program&) {}
void EndBrowserDrag(Program&) {}
void TaktAufNull(Program&) {}
void AnpasseLpos(Program&) {}

}  // namespace nubo
