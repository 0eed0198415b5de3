// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sliders.h"
#include "controls/sample_editor.h"

namespace nubo {

void SetSliderAndState(Program&, int, int) {}
void LoadSliderPicture(Program&) {}
void OpenSampleEditor(Program&) {}
void RedrawSampleEditorOverlay(Program&) {}

}  // namespace nubo
