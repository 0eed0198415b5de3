#pragma once
// Scenes: which objects and pictures the screen shows.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void SzeneAktivieren(Program& p, std::string_view befehl, int neuerZustand);  // activate a scene
bool IsSceneVisible(const Program& p, int sceneBit);  // is this scene shown

}  // namespace nubo
