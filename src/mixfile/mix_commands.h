#pragma once
// New, load, save and export of mixes.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void LoadMixFile(Program& p, std::string_view mode);  // loads p.mix.LastDialogPath

void NewMixCommand(Program& p);     // Ctrl+N
void SaveMixCommand(Program& p);    // Ctrl+S
void LoadMixCommand(Program& p);    // Ctrl+O
void ExportWaveCommand(Program& p); // Ctrl+E

}  // namespace nubo
