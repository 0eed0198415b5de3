// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "controls/sliders.h"
#include "controls/sample_editor.h"

namespace nubo {

void SetSliderAndState(Program&, int, int) {}
void LoadSliderPicture(Program&) {}
void OpenSampleEditor(Program&) {}
void RedrawSampleEditorOverlay(Program&) {}

void ReglerAktivieren(Program&) {}
void ReglerSetAdderOf(Program&, int, int) {}
int SliderMouseDown(Program&, int, int, int, int) { return -1; }
int SliderMouseMove(Program&, int, int, int, int) { return -1; }
int SliderMouseUp(Program&, int, int, int, int) { return -1; }
int SetRegler(Program&, int h) { return h < 0 ? 0 : -1; }
void CloseQuickSlider(Program&) {}
int TastaturMouseDown(Program&, int, int, int, int) { return -1; }
int TastaturMouseMove(Program&, int, int, int, int) { return -1; }
int TastaturGetWert(Program&) { return -1; }
int MatrixMouseDown(Program&, int, int, int, int) { return -1; }
int MatrixMouseMove(Program&, int, int, int, int) { return -1; }
void SetupKeyboard(Program&) {}
void SetupLedMatrix(Program&) {}

}  // namespace nubo
