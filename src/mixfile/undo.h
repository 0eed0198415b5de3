#pragma once
// One level of undo: the whole arrangement in the mix format, in the private temporary folder.
namespace nubo {

struct Program;

void SaveUndo(Program& p);     // the undo file, before an arrangement change
void RestoreUndo(Program& p);  // Ctrl+Z

}  // namespace nubo
