#pragma once
// A program without a window or sound card, wired the one way the terminal's commands (--render,
// --setup, --uninstall), the generators and the tests that need the real engine use: headless
// platform, the engine with no device (it writes files only), software graphics, dialogs that
// answer by themselves (or the caller's), and the folders set up from the program folder as
// start-up sets them.
#include <string>

#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "platform/headless_platform.h"
#include "program/program.h"

namespace nubo {

struct ToolProgram {
    enum class Library { Skip, Load };  // the library as start-up loads it, or none

    HeadlessPlatform platform;
    Engine engine;
    SoftGraphics gfx;
    ScriptedDialogs scriptedDialogs;
    Program p;

    // engineDir: where the engine keeps its temporaries ("" for none); dialogs: the caller's, or
    // the scripted ones when null.
    ToolProgram(const std::string& programDir, Library library, const std::string& engineDir = "",
                Dialogs* dialogs = nullptr);
    Program& operator*() { return p; }
    Program* operator->() { return &p; }
};

}  // namespace nubo
