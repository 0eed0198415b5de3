// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "arrangement/editing.h"

namespace nubo {

void InitSampleBlocks(Program&) {}
void ResetView(Program&) {}
void RedrawBarDisplay(Program&) {}
void SetFirstVisibleBar(Program&, int) {}
void EndBrowserDrag(Program&) {}
void TaktAufNull(Program&) {}
void AnpasseLpos(Program&) {}

void SetupArrangementView(Program&, int) {}
void ZSpuren(Program&) {}
void UpdateRuler(Program&) {}
void DrawRulerColumn(Program&, int, bool) {}
int TaktKlick(Program&, int, int, int, int) { return 0; }
bool RulerArrowOrColumnPressed(Program&) { return false; }
void RulerDoubleClick(Program&) {}

void ArrangementPress(Program&, int, int, int, int, int) {}
void ArrangementMove(Program&, int, int, int, int, int) {}
void ArrangementRelease(Program&, int, int, int, int, int) {}
void EraserPress(Program&, int, int, int, int) {}
void EraserMove(Program&, int, int, int, int) {}
void EraserRelease(Program&, int, int, int, int) {}
void ClearDragState(Program&) {}
void FinishSampleDrag(Program&) {}
bool SampleEditorPress(Program&, int, int, int, int) { return false; }
bool SampleEditorMove(Program&, int, int, int, int) { return false; }
bool SampleEditorRelease(Program&, int, int, int, int) { return false; }

}  // namespace nubo
