#pragma once
// Pointer aids: drag following, edge scrolling, auto-repeat of held scroll buttons.
namespace nubo {

struct Program;

void StopScrollRepeat(Program& p);  // stop the auto-repeat of held scroll buttons

}  // namespace nubo
