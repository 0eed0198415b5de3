#pragma once
// Sorting the sample library: the import order of every sound group, and the order the browser
// shows (import, alphabetical, harmonic, by length). The engine's sort routines compare the keys.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

int GroupOfBlock(int block);  // the SoundGroup list block b holds (1..18)
void RebuildImportOrder(Program& p);
void ResortGroups(Program& p, int mode);
void sorting(Program& p, bool redraw);
// The sample menu's sort entries: 1 "sortimport", 2 "sortalpha", 4 "sortharm", 8 "sortlang".
void ChooseSortMode(Program& p, int mode);

}  // namespace nubo
