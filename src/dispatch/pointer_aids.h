#pragma once
// Pointer aids driven by the timer: help balloons, one-bar stepping with an accelerating repeat,
// edge scrolling and the following of dragged pictures, the sound-group blink and drop target.
#include <string>

#include "platform/image.h"

namespace nubo {

struct Program;

void StopScrollRepeat(Program& p);  // stop the auto-repeat of held scroll buttons
// Before every TimerUpdate call: the lit sound-group button blinks; true when none is lit and the
// remembered group (Screen::LastGroupButton) is to be chosen again.
bool SoundGroupBlink(Program& p);
int RepeatKind(const Program& p);   // 0 when no repeat scrolling runs
void PointerAidsStep(Program& p);   // a timer step: repeat countdown, edge zones and drag following,
                                    // the help balloon, the drop-target search
void StepLeft(Program& p);          // one bar left (the view, or the red bar)
void StepRight(Program& p);
void RepeatScroll(Program& p);      // one accelerated repeat of the last step
void StartBrowserRepeat(Program& p, int kind);  // 3 up, 4 down
// explained: the layout rectangle of the object the text belongs to, or null (browser entries).
void ShowBalloon(Program& p, int x, int y, const std::string& text, const Rect* explained = nullptr);
void HideBalloon(Program& p);
void FindDropGroup(Program& p, int x, int y, int w);
void MoveDragPicture(Program& p, int button, int shift, int x, int y);
void InstallOverlay(Program& p);    // what is drawn over the picture: cursor, drags, balloon

}  // namespace nubo
