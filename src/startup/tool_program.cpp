/*
 * Builds a windowless program whose folders are set up as at start-up, and loads the library only
 * when asked.
 */
#include "startup/tool_program.h"

#include "startup/render.h"

namespace nubo {

// The engine is built first because p is constructed from it; with no caller's dialogs, the
// program's own scripted dialogs answer.
ToolProgram::ToolProgram(const std::string& programDir, Library library, const std::string& engineDir, Dialogs* dialogs)
    : engine(engineDir), p(platform, engine, gfx, dialogs ? *dialogs : scriptedDialogs) {
    SetUpFoldersForTools(p, programDir);
    if (library == Library::Load) LoadLibraryForTools(p);
}

}  // namespace nubo
