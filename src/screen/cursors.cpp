/*
 * Each of the four pointer looks is one call to the platform's SetCursor with its CursorKind;
 * nothing is kept here.
 */
#include "screen/cursors.h"

#include "program/program.h"

namespace nubo {

void WaitCursor(Program& p) { p.platform.SetCursor(CursorKind::Wait); }
void DefaultCursor(Program& p) { p.platform.SetCursor(CursorKind::Default); }
void NullCursor(Program& p) { p.platform.SetCursor(CursorKind::Null); }
void EraseCursor(Program& p) { p.platform.SetCursor(CursorKind::Erase); }

}  // namespace nubo
