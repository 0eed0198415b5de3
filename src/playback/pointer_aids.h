#pragma once
// Pointer aids: drag following, edge scrolling, auto-repeat of held scroll buttons.
namespace nubo {

struct Program;

void StopScrollRepeat(Program& p);  // stop the auto-repeat of held scroll buttons
void SoundGroupBlink(Program& p);
int RepeatKind(const Program& p);  // 0 when no repeat scrolling runs
void PointerAidsStep(Program& p);  // repeat countdown, edge zones, drag following, help, drop target

}  // namespace nubo
