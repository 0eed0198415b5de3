#pragma once
// The command of every screen object.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void OKlick(Program& p, int onr, int button, int shift, int x, int y);  // object onr pressed
void SofortAus(Program& p, std::string_view mode);  // stop previews at once
void ApplyTrackSettings(Program& p);  // track modes and mixer controls from the mix settings

}  // namespace nubo
