#pragma once
// Programs over the real audio engine, for tests that must hear what the logic does. (The
// headless program over recording fakes is test::TestProgram in fakes.h.)
#include <string>

#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "platform/headless_platform.h"
#include "program/program.h"
#include "startup/render.h"
#include "support/fakes.h"

namespace nubo::test {

// The real engine under a fake platform and recording graphics: the engine's files go to dir.
struct RealEngineProgram {
    FakePlatform platform;
    Engine engine;
    RecordingGraphics gfx;
    ScriptedDialogs dialogs;
    Program p;
    explicit RealEngineProgram(const std::string& dir) : engine(dir), p(platform, engine, gfx, dialogs) {}
};

#ifdef NUBO_TREE_DIR
// What `--render` builds: the headless platform, software graphics, the test tree's folders and
// its library.
struct ToolsProgram {
    HeadlessPlatform platform;
    Engine engine{""};
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    Program p{platform, engine, gfx, dialogs};
    ToolsProgram() {
        SetUpFoldersForTools(p, std::string(NUBO_TREE_DIR) + "/nubo/nubo/");
        LoadLibraryForTools(p);
    }
};
#endif

// A loop of the library one bar long, 0 when there is none.
inline int OneBarSample(const Program& p) {
    for (int n = 1; n < kSampleSlots; ++n)
        if (p.library.Samples.Source[size_t(n)] != 0 && p.library.Samples.Bars[size_t(n)] == 1) return n;
    return 0;
}

}  // namespace nubo::test
