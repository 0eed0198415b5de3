#pragma once
// The sample browser: sound-group pages of sample buttons.
namespace nubo {

struct Program;

void ResetBrowserList(Program& p);  // reset the browser's list position values
void SetSoundGroupAndSortMode(Program& p, int group, int sortMode);
void ResetBrowserScroll(Program& p);  // first row 0, scroll slider to the top
void SButt(Program& p, int group);    // redraw the browser page of a group

}  // namespace nubo
