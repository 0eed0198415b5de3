#pragma once
// The command of every screen object.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void OKlick(Program& p, int onr, int button, int shift, int x, int y);     // object onr pressed
int OUpKlick(Program& p, int onr, int button, int shift, int x, int y);    // released; -1: taken
void LeaveEraseMode(Program& p);

}  // namespace nubo
