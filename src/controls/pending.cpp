// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sample_editor.h"
#include "controls/sliders.h"

namespace nubo {

void OpenSampleEditor(Program&) {}
void RedrawSampleEditorOverlay(Program&) {}
void SampleEditorVolume(Program&, int) {}

int MatrixMouseDown(Program&, int, int, int, int) { return -1; }
int MatrixMouseMove(Program&, int, int, int, int) { return -1; }
void SetupLedMatrix(Program&) {}

}  // namespace nubo
