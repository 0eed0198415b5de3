#pragma once
// Rendering a mix file to a wave file without a window: the library is loaded, the mix read and
// played through the transport into the engine's export, as fast as the machine allows.
#include <string>
#include <vector>

namespace nubo {

struct Program;

// Fills the program's folders from the program folder, as start-up does, without a window.
void SetUpFoldersForTools(Program& p, const std::string& programDir);
// Loads the library as start-up does (library file, sorting, widths, archives).
void LoadLibraryForTools(Program& p);
// Renders mixPath into wavePath; false with a one-line reason on failure. The wave may be "-"
// (standard output), a FIFO or a character device: it is streamed there. leftOut, when given,
// receives what the render had to leave out, one message each (user samples that are no sound,
// missing packs, sounds that could not play), whether or not the wave was written.
bool RenderMix(Program& p, const std::string& mixPath, const std::string& wavePath, std::string& error,
               std::vector<std::string>* leftOut = nullptr);

// A run's start: the temporaries killed writers left in the folders this program writes to, and
// in the wave's folder, go.
void RemoveRenderLeftovers(const Program& p, const std::string& wavePath);

// The exit statuses of --render (2 is a command line that was not understood).
enum RenderStatus { kRenderComplete = 0, kRenderFailed = 1, kRenderPartial = 3 };

// nubo --render MIX WAVE, with the program folder programDir: every message goes to stderr,
// nothing else is printed (the wave may go to standard output). A FIFO as the wave waits for its
// reader.
int RenderFromCommandLine(const std::string& programDir, const std::string& mixPath, const std::string& wavePath);

}  // namespace nubo
