// Nubo's entry point: picks the real implementations and runs the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/sdl/sdl_capture.h"
#include "engine/audio/sdl/sdl_device.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/window_dialogs.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "platform/scripted_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/session_end.h"
#include "program/program.h"
#include "startup/command_line.h"
#include "startup/install_mode.h"
#include "startup/recording_settings.h"
#include "startup/render.h"
#include "startup/start_sequence.h"
#include "startup/tool_program.h"

using namespace nubo;

// --render: no window and no sound card, the mix goes straight into a wave file.
static int render(const CommandLine& cmd) {
    RenderRequest r;
    r.stems = cmd.Stems;
    r.stemFormat = cmd.StemFormat;
    r.normalize = cmd.Normalize;
    r.target = cmd.NormalizeTarget;
    r.wave24 = cmd.Bits == 24;
    r.quality = cmd.Quality;
    r.tempo = cmd.Tempo;
    r.keyLock = cmd.KeyLock;
    return RenderFromCommandLine(ExecutableDir(), cmd.RenderIn, cmd.RenderOut, r);
}

static std::string crToNewline(std::string s) {
    for (char& c : s)
        if (c == '\r') c = '\n';
    return s;
}

static int uninstall(const CommandLine& cmd) {
    ToolProgram t(ExecutableDir(), ToolProgram::Library::Skip);
    Program& p = t.p;
    if (!cmd.Yes) {  // no display: ask on the terminal
        if (!::isatty(0)) {
            std::fprintf(stderr, "nubo: no display to ask on: use --uninstall --yes\n");
            return 2;
        }
        std::string text = crToNewline(p.Text(M_UNINSTALL_TEXT) + "\r\r" + p.Text(M_UNINSTALL_TEXT2));
        std::printf("%s\n%s [y/N] ", text.c_str(), p.Text(M_UNINSTALL).c_str());
        std::fflush(stdout);
        char line[16] = {};
        if (!std::fgets(line, sizeof line, stdin) || (line[0] != 'y' && line[0] != 'Y')) return 0;
    }
    UninstallFromCommandLine(p);
    return 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cmd = ParseCommandLine(args);
    if (cmd.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (!cmd.Error.empty()) {
        std::fprintf(stderr, "nubo: %s\n", cmd.Error.c_str());
        return 2;
    }

    // A fresh runtime folder made for this run (the usual one was not ours) goes with the run.
    if (!cmd.RenderIn.empty()) {
        int rc = render(cmd);
        RemoveRuntimeFallback();
        return rc;
    }
    if (cmd.Uninstall && cmd.Yes) {
        int rc = uninstall(cmd);
        RemoveRuntimeFallback();
        return rc;
    }
    if (!cmd.Setup.empty() && cmd.Setup != "form") {
        bool installed = false;
        {
            ToolProgram t(ExecutableDir(), ToolProgram::Library::Skip);
            installed = InstallFromCommandLine(t.p, cmd.Setup, cmd.SampleDir, ExecutableDir() + "nubo");
        }
        if (!installed || cmd.NoStart) {
            RemoveRuntimeFallback();
            return installed ? 0 : 1;
        }
    }

    // Ours, not SDL's: a signal ends the session without the quit question (platform/session_end.h).
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    WatchSessionEnd();
    SdlPlatform sdl(cmd.Windowed, cmd.ScreenW, cmd.ScreenH);
    std::string error;
    if (!sdl.Init(error)) {
        int rc = 1;
        if (cmd.Uninstall) {
            rc = uninstall(cmd);  // asks on the terminal
        } else {
            std::fprintf(stderr, "nubo: %s\n", error.c_str());
            if (cmd.Setup == "form") std::fprintf(stderr, "nubo: without a display, use --setup=full, minimal or start\n");
        }
        RemoveRuntimeFallback();
        return rc;
    }
    // Sound through SDL; the engine falls back to silence on its own when no device opens.
    Engine engine(PrivateRuntimeDir(), std::make_unique<SdlDevice>(), std::make_unique<SdlCaptureDevice>());
    engine.SetRecordOffsetMs(ReadRecordOffsetMs(ConfigDir() + "recording"));
    SoftGraphics gfx;

    // Test hooks: scripted events once the main screen is up, scripted message-box answers.
    Program* program = nullptr;
    ScriptedPlatform platform(sdl, [&] { return program && program->start.ActivationComplete; });
    if (const char* ev = std::getenv("NUBO_TEST_EVENTS")) platform.Script = ScriptedPlatform::Parse(ev);
    WindowDialogs dialogs(platform);
    if (const char* answers = std::getenv("NUBO_TEST_ANSWERS")) {
        std::string a = answers;
        for (size_t i = 0; i < a.size();) {
            size_t j = a.find(',', i);
            std::string w = a.substr(i, j == std::string::npos ? std::string::npos : j - i);
            dialogs.ScriptedAnswers.push_back(w == "yes" ? IdYes : w == "no" ? IdNo : w == "cancel" ? IdCancel : IdOk);
            if (j == std::string::npos) break;
            i = j + 1;
        }
    }

    Program p(platform, engine, gfx, dialogs);
    program = &p;
    p.start.StartCommand = cmd.StartCommand;
    p.start.SetupMode = cmd.Uninstall ? 3 : cmd.Setup == "form" ? 1 : 0;
    p.start.Windowed = cmd.Windowed;
    int rc = Main(p);
    RemoveRuntimeFallback();
    return rc;
}
