#pragma once
// The effects studio and the studio voice.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void Effektstop(Program& p, std::string_view mode);  // stop the studio voice
void RestoreStudioLoopChoices(Program& p);  // remembered loop choices of effects and time stretch

}  // namespace nubo
