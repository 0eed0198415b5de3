#pragma once
// The arrangement's tracks of placed samples.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void ClearArrangement(Program& p);  // empties all 17 tracks

}  // namespace nubo
