#pragma once
// The sample browser: sound-group pages of sample buttons.
namespace nubo {

struct Program;

void ResetBrowserList(Program& p);  // reset the browser's list position values
void SetSoundGroupAndSortMode(Program& p, int group, int sortMode);

}  // namespace nubo
