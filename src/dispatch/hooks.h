#pragma once
// Installs the routines that lower folders call up through Program::hooks. Call it wherever a
// Program is made.
namespace nubo {

struct Program;

void InstallHooks(Program& p);
// A studio result entered as a sample: the browser's lists rebuilt, and with showGroup the
// browser switched to its sound group with GroupChoice::Save (the new sample shown marked).
void ShowStudioResult(Program& p, int sample, bool showGroup);

}  // namespace nubo
