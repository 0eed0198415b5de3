#pragma once
// The hyper generator's sounds: the sound list "hypsound" in menus by group (Bass, Drums, Effects,
// Synths) and submenu, a library sample dropped on the HYPER button as entry 0, stepping through
// them, and the chosen sound prepared for the studio voice. HyperRauf, HyperRunter and
// DropOnHyperGenerator are declared with the studio voice (effects.h).
#include <string>
#include <vector>

#include "engine/ui/menu.h"

namespace nubo {

struct Program;

constexpr int kExtraMenuField = 400;  // the menu field of entry 0's item

// An entry's display name from its list lines: line 2 shorter than 5 takes the middle of the file
// name, the first three characters go, a trailing number above 0 goes, and " (i)" follows.
std::string HyperDisplayName(const std::string& fileLine, const std::string& nameLine, int entry);
// A dropped sample's name in brackets, its first 20 characters and "..." when longer.
std::string DroppedHyperName(const std::string& sampleName);

void LadeHypMenu(Program& p);  // read the sound list, (re)build the menus
void BuildHypMenu(Program& p, const std::string& list);  // the same from the list's text
std::vector<MenuItem> HyperMenu(const Program& p);  // the menu as last built
void SetHyper(Program& p, int feld, int pos);       // the entry at menu field and item position
void SelectHyperEntry(Program& p, int entry);        // the current entry, without restarting
void ShowHyperMenu(Program& p);                      // pops the menu at T_HYPSOUND, plays the choice
void PrepareHyperSound(Program& p);                  // the current sound converted for the voice
void ShowHyperSound(Program& p);                     // its name in T_HYPSOUND

}  // namespace nubo
