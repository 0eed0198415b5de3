#pragma once
// Scene changes and the sound-group choice, which bring the panels of every feature.
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

void SzeneAktivieren(Program& p, Scene scene, SceneChange change);  // activate a scene
void AktiviereGruppe(Program& p, int onr, bool umschalt, GroupChoice choice);  // choose a sound group

}  // namespace nubo
