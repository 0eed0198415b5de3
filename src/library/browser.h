#pragma once
// The sample browser: sound-group pages of sample buttons.
namespace nubo {

struct Program;

void ResetBrowserList(Program& p);  // reset the browser's list position values
void SetSoundGroupAndSortMode(Program& p, int group, int sortMode);
int CurrentSample(const Program& p);  // the sample last picked
void PreListenCuts(const Program& p, int& cutStart, int& cutEnd);  // cuts of a picked placed sample
bool ApplyPendingBrowserRow(Program& p);  // a scroll request of the browser; true when applied

}  // namespace nubo
