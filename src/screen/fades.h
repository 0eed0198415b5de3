#pragma once
// Picture states and fades of screen objects.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void ShowActive(Program& p, int obj);
void ShowPassive(Program& p, int obj);
void FadeOut(Program& p, int obj);
void Blender(Program& p);  // one step of every running fade
void FadeIn(Program& p, int obj);  // light at once, 80 ms
void BlendFertig(Program& p);  // finish all fades

}  // namespace nubo
