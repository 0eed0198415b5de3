#pragma once
// The command of every screen object.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void OKlick(Program& p, int onr, int button, int shift, int x, int y);     // object onr pressed
int OUpKlick(Program& p, int onr, int button, int shift, int x, int y);    // released; -1: taken
void LeaveEraseMode(Program& p);
// The hyper generator's recording (B_HRECORD): started after all playback stops; ended (stopping
// first unless the caller did) by entering the take, showing its group and the main scene.
void StartHyperTake(Program& p);
void EndHyperTake(Program& p, bool stopFirst);

}  // namespace nubo
