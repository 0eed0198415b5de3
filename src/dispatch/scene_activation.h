#pragma once
// Scene changes and the sound-group choice, which bring the panels of every feature.
#include <string_view>

namespace nubo {

struct Program;

void SzeneAktivieren(Program& p, std::string_view befehl, int neuerZustand);  // activate a scene
void AktiviereGruppe(Program& p, int onr, bool umschalt, std::string_view mode);  // choose a sound group

}  // namespace nubo
