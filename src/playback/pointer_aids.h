#pragma once
// Pointer aids: drag following, edge scrolling, auto-repeat of held scroll buttons.
namespace nubo {

struct Program;

void StopScrollRepeat(Program& p);  // stop the auto-repeat of held scroll buttons

void HideBalloon(Program& p);
void MoveDragPicture(Program& p, int button, int shift, int x, int y);
void StepLeft(Program& p);
void StepRight(Program& p);
void RepeatScroll(Program& p);

}  // namespace nubo
