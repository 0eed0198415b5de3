#pragma once
// New, load, save and export of mixes.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void LoadMixFile(Program& p, std::string_view mode);  // loads p.mix.LastDialogPath

}  // namespace nubo
