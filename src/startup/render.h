#pragma once
// Rendering a mix file to a wave file without a window: the library is loaded, the mix read and
// played through the transport into the engine's export, as fast as the machine allows.
#include <string>

namespace nubo {

struct Program;

// Fills the program's folders from the program folder, as start-up does, without a window.
void SetUpFoldersForTools(Program& p, const std::string& programDir);
// Loads the library as start-up does (library file, sorting, widths, archives).
void LoadLibraryForTools(Program& p);
// Renders mixPath into wavePath; false with a one-line reason on failure.
bool RenderMix(Program& p, const std::string& mixPath, const std::string& wavePath, std::string& error);

}  // namespace nubo
