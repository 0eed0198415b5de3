#pragma once
// Transport: playing the arrangement through the engine.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void PlayUpdate(Program& p, int phase);
void AllStop(Program& p, std::string_view mode);  // stop playback, studio voice, recording

}  // namespace nubo
