#pragma once
// Sorting the sample library.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void sorting(Program& p, bool redraw);

}  // namespace nubo
