#pragma once
// Start-up: from the entry point to the running main screen.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

int Main(Program& p);            // the whole sequence; returns the process exit code
void FLoad1(Program& p);         // folders, texts, engine mode, layout
void FLoad2(Program& p);         // graphics library, page description files
void FActivate(Program& p);      // engine, intro, activation (once)
void InitEngine(Program& p);     // once; sets EngineReady
void Activate(Program& p);  // "aktiviere" at start
bool CheckIntroKeys(Program& p); // true: the user chose to quit
void StartLogoSound(Program& p); // "logo.wav" from the program folder, while the intro may run
void StopLogoSound(Program& p);

// Engine build that supports the capable mode; our engine is that build.
constexpr int32_t kCapableEngineBuild = 0x4E55424F;

}  // namespace nubo
