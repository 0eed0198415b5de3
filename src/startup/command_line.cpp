#include "startup/command_line.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "platform/files.h"

namespace nubo {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--windowed") {
            c.Windowed = true;
        } else if (a == "--help" || a == "-h") {
            c.Help = true;
        } else if (a == "--size" && i + 1 < args.size()) {
            int w = 0, h = 0;
            if (std::sscanf(args[++i].c_str(), "%dx%d", &w, &h) != 2 || w < 320 || h < 240 || w > 16384 || h > 16384)
                c.Error = "--size needs WIDTHxHEIGHT, for example 1280x960";
            c.ScreenW = w;
            c.ScreenH = h;
        } else if (a == "--render") {
            if (i + 2 >= args.size()) {
                c.Error = "--render needs an input mix and an output wave file";
                break;
            }
            c.RenderIn = args[++i];
            c.RenderOut = args[++i];
        } else if (a.rfind("--setup", 0) == 0) {
            c.Setup = a == "--setup" ? "form" : a.size() > 8 && a[7] == '=' ? a.substr(8) : "";
            if (c.Setup != "form" && c.Setup != "full" && c.Setup != "minimal" && c.Setup != "start")
                c.Error = "--setup takes no kind or one of --setup=full, --setup=minimal, --setup=start";
        } else if (a == "--sample-dir") {
            if (i + 1 >= args.size()) {
                c.Error = "--sample-dir needs a folder";
                break;
            }
            c.SampleDir = args[++i];
        } else if (a == "--no-start") {
            c.NoStart = true;
        } else if (a == "--uninstall") {
            c.Uninstall = true;
        } else if (a == "--yes") {
            c.Yes = true;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            c.Error = "unknown option " + a + " (try --help)";
        } else {
            words.push_back(a);
        }
    }
    for (size_t i = 0; i < words.size(); ++i) c.StartCommand += (i ? " " : "") + words[i];
    if (c.Error.empty() && !c.SampleDir.empty() && (c.Setup.empty() || c.Setup == "form"))
        c.Error = "--sample-dir goes with --setup=KIND";
    if (c.Error.empty() && !c.Setup.empty() && c.Uninstall) c.Error = "--setup and --uninstall exclude each other";
    return c;
}

std::string ProgramDirFromCommand(std::string& command) {
    std::string lowered = command;
    for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    size_t at = lowered.find("/nubo");
    if (at == std::string::npos) at = lowered.find("\\nubo");
    if (at == std::string::npos || at <= 2 || command.size() < 2) return "";
    std::string dir = command.substr(0, command.size() - 1);
    size_t a = dir.find_first_not_of(' '), b = dir.find_last_not_of(' ');
    dir = a == std::string::npos ? "" : dir.substr(a, b - a + 1);
    command = command.substr(command.size() - 1);
    return WithSlash(ToNativePath(dir));
}

bool SkipsIntro(const std::string& command) {
    return !command.empty() && (command.back() == 'd' || command.back() == 'D');
}

std::string UsageText() {
    return "Usage: nubo [--windowed] [--size WxH] [d]\n"
           "       nubo --render IN.mix OUT.wav\n"
           "       nubo --setup[=full|minimal|start] [--sample-dir DIR] [--no-start]\n"
           "       nubo --uninstall [--yes]\n"
           "  --windowed        run in a window instead of full screen\n"
           "  --size WxH        treat the screen as WxH pixels (chooses the layout)\n"
           "  d                 skip the logo and the intro\n"
           "  --render IN OUT   render a mix to a wave file without opening a window; OUT may be\n"
           "                    - (standard output), a FIFO or a device, which get the wave as a\n"
           "                    stream; messages go to standard error. Exit status: 0 rendered,\n"
           "                    1 nothing rendered, 2 arguments not understood, 3 rendered but\n"
           "                    something named on standard error was left out\n"
           "  --setup           the setup form: choose the sample folder and the kind of installation\n"
           "  --setup=KIND      install without the form (sample folder, cache archive of the full,\n"
           "                    minimal or start size, records, menu entry), then start\n"
           "  --sample-dir DIR  the sample folder to install into (default ~/.local/share/nubo)\n"
           "  --no-start        end after --setup instead of starting\n"
           "  --uninstall       remove the working files and the menu entry; the user's own\n"
           "                    files and their folders stay (--yes: without asking)\n";
}

}  // namespace nubo
