#pragma once
// Arrangement editing: placing, selecting, moving, copying and erasing with the pointer.
#include <string>
#include <string_view>

namespace nubo {

struct Program;
void EndBrowserDrag(Program& p);  // end a sample drag from the browser in progress

}  // namespace nubo
