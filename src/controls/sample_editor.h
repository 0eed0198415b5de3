#pragma once
// The sample editor control: cuts and volume of one placed sample.
#include <string>
#include <string_view>

namespace nubo {

struct Program;
void OpenSampleEditor(Program& p);  // on the clicked placed sample
void RedrawSampleEditorOverlay(Program& p);  // after the balloon covered it

}  // namespace nubo
