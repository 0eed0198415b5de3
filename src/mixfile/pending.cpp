// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "mixfile/mix_commands.h"

namespace nubo {

void LoadMixFile(Program&, std::string_view) {}

void NewMixCommand(Program&) {}
void SaveMixCommand(Program&) {}
void LoadMixCommand(Program&) {}
void ExportWaveCommand(Program&) {}

}  // namespace nubo
