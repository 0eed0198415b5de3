#pragma once
// The arrangement's tracks of placed samples.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void ClearArrangement(Program& p);  // empties all 17 tracks

// Editing with pointer and keys; called by the screen's input, behaviour comes with editing.
void ArrangementPress(Program& p, int button, int shift, int x, int y, int mode);
void ArrangementMove(Program& p, int button, int shift, int x, int y, int mode);
void ArrangementRelease(Program& p, int button, int shift, int x, int y, int mode);
void EraserPress(Program& p, int button, int shift, int x, int y);
void EraserMove(Program& p, int button, int shift, int x, int y);
void EraserRelease(Program& p, int button, int shift, int x, int y);
void ClearDragState(Program& p);            // bar-row click and drag threshold at a press
void FinishSampleDrag(Program& p);          // a release ends a browser drag
bool SampleEditorPress(Program& p, int button, int shift, int x, int y);    // true: taken
bool SampleEditorMove(Program& p, int button, int shift, int x, int y);     // true: editing
bool SampleEditorRelease(Program& p, int button, int shift, int x, int y);  // true: an edit finished
void SelectAllPlaced(Program& p);
void ClearPlacedSelection(Program& p);
void CutSelection(Program& p);
void CopySelection(Program& p);
void PasteSelection(Program& p);
void DeleteSelectedPlaced(Program& p);

}  // namespace nubo
