// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "screen/page_files.h"
#include "screen/scenes.h"
#include "screen/fades.h"
#include "screen/commands.h"

namespace nubo {

void SzeneAktivieren(Program&, std::string_view, int) {}
void ShowActive(Program&, int) {}
void ShowPassive(Program&, int) {}
void FadeOut(Program&, int) {}
void Blender(Program&) {}
void OKlick(Program&, int, int, int, int, int) {}

}  // namespace nubo
