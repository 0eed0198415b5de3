#pragma once
// Picture states and fades of screen objects.
#include <cstdint>

namespace nubo {

struct Program;

// Draws object onr mixed between its looks: percent of the passive look over the active one
// (type 2: over the alternate one).
void BlendZeichne(Program& p, int onr, int prozent, int typ);

void ShowActive(Program& p, int obj);
void ShowPassive(Program& p, int obj);
void ShowPassiveAlt(Program& p, int obj);
void FadeIn(Program& p, int obj);           // 80 ms to the active look
void FadeToAlternate(Program& p, int obj);  // 80 ms to the alternate look
void FadeOut(Program& p, int obj);          // 400 ms back to the passive look
void StartFadeIn(Program& p, int obj, uint32_t now, int duration, int type);
void StartFadeOut(Program& p, int obj, uint32_t now, int duration, int type);
void Blender(Program& p);      // one step of one running fade
void BlendFertig(Program& p);  // finish all running fades at once

}  // namespace nubo
