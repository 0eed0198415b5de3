#pragma once
// Pointer and keyboard input: every event reaches its receiver here.
#include <cstdint>
#include <string>

namespace nubo {

struct Program;
struct InputEvent;
struct ScreenObject;

void DispatchEvent(Program& p, const InputEvent& e);
// A file dropped on the window from the desktop: a mix loads (after the unsaved-changes
// question), a sound becomes a user sample; only on the main screen, while nothing modal runs.
void DropFromDesktop(Program& p, const std::string& path);
void Form_KeyDown(Program& p, int key, int shift);
void Form_KeyPress(Program& p, int key, int shift = 0);  // Ctrl+Shift+Z redoes
void Form_MouseMove(Program& p, int button, int shift, int x, int y);
void FMouseDown(Program& p, int button, int shift, int x, int y);
void FMouseMove(Program& p, int button, int shift, int x, int y);
void FMouseUp(Program& p, int button, int shift, int x, int y);
void Form_DblClick(Program& p);

// Hit tests in layout coordinates. An object is hit in a visible scene when x0 <= x < x0 + width
// and y0 <= y <= y0 + height.
bool HitObject(const ScreenObject& o, int sceneMask, int x, int y);
int MausDownObj(Program& p, int button, int shift, int x, int y);  // -1: taken
int MausUpObj(Program& p, int button, int shift, int x, int y);    // -1: taken
void MausMoveObj(Program& p, int button, int shift, int x, int y);
int KontextKlick(Program& p, int button, int shift, int x, int y);
void TriggerMaus(Program& p, uint32_t zeit);  // keep the engine's pointer hidden while playing

}  // namespace nubo
