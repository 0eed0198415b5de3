#pragma once
// The command line: the program's own positional word (a trailing "d" skips logo and intro; a
// program folder may stand before it) and this port's options.
#include <string>
#include <vector>

namespace nubo {

struct CommandLine {
    std::string StartCommand;  // the positional part, as the old command line
    bool Windowed = false;
    int ScreenW = 0, ScreenH = 0;  // --size WxH: pretend the screen has this size
    bool Help = false;
    std::string RenderIn, RenderOut;  // --render IN.mix OUT.wav
    bool Stems = false;               // --stems: OUT is a folder, one file per used track
    std::string StemFormat = "wav";   // --format EXT: the stems' format
    bool Normalize = false;           // --normalize [LUFS]: to this integrated loudness
    double NormalizeTarget = -14.0;
    int Bits = 16;                    // --bits 16|24: a wave's sample size
    double Quality = 0.7;             // --quality 0-10: lossy formats (as 0-1)
    int Tempo = 0;                    // --tempo BPM: the render's tempo instead of the mix's
    int KeyLock = -1;                 // --key-lock 1, --no-key-lock 0: instead of the mix's
    std::string Setup;                // --setup ("form") or --setup=full|minimal|start: install, then start
    std::string SampleDir;            // --sample-dir DIR: where --setup installs
    bool NoStart = false;             // --no-start: end after --setup
    bool Uninstall = false;           // --uninstall: remove the installation (asks first)
    bool Yes = false;                 // --yes: --uninstall without asking
    std::string Error;                // a one-line complaint about the arguments
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Applies the program-folder rule: when "/nubo" (or "\nubo") occurs past position 2, everything
// but the last character names the program folder, and the last character stays the command.
// Returns the folder (with "/") or "" when the rule does not apply; command is updated.
std::string ProgramDirFromCommand(std::string& command);

// True when the command asks to skip logo and intro (its last character is "d", any case).
bool SkipsIntro(const std::string& command);

std::string UsageText();

}  // namespace nubo
