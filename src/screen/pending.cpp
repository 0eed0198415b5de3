// Entry points whose behaviour arrives with later work: they do nothing yet.
#include "screen/page_files.h"
#include "screen/scenes.h"
#include "screen/fades.h"
#include "screen/commands.h"
#include "screen/status_text.h"

namespace nubo {

void Laden(Program&) {}
void SzeneAktivieren(Program&, std::string_view, int) {}
void ShowActive(Program&, int) {}
void ShowPassive(Program&, int) {}
void FadeOut(Program&, int) {}
void Blender(Program&) {}
void OKlick(Program&, int, int, int, int, int) {}
void FadeIn(Program&, int) {}
void BlendFertig(Program&) {}
bool IsSceneVisible(const Program&, int sceneBit) { return sceneBit == 1; }
void Textanzeige(Program&, std::string_view, const std::string&) {}
void SofortAus(Program&, std::string_view) {}
void ApplyTrackSettings(Program&) {}

}  // namespace nubo
