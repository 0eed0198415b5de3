/*
 * Turns the argument list into a CommandLine in one pass over the arguments. Each recognised
 * option sets its field, and a malformed value sets Error instead. Any word that does not begin
 * with "--" is a positional word, and these words are joined into StartCommand. After the pass,
 * checks on option combinations run only while Error is still empty, so they never replace a
 * complaint from the loop. ProgramDirFromCommand and SkipsIntro then work on that positional
 * command, and UsageText is the help text printed for --help.
 */
#include "startup/command_line.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace nubo {

namespace {

// The whole word as a number, or false.
bool numberOf(const std::string& word, double& value) {
    // An empty word must be refused here: strtod would leave end on its terminating '\0', and the
    // check below would accept it as 0.
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The end pointer must sit on the terminator, so "12abc" fails. isfinite refuses "inf", "nan"
    // and values too large for a double.
    return end && *end == '\0' && std::isfinite(value);
}

}  // namespace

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
            // Two more words are needed. With args {"--render", "a.mix"}, i=0 and size 2, so 2 >=
            // 2 and the error is set.
            if (i + 2 >= args.size()) {
                c.Error = "--render needs an input mix and an output wave file";
                break;
            }
            c.RenderIn = args[++i];
            c.RenderOut = args[++i];
        } else if (a == "--stems") {
            c.Stems = true;
        } else if (a == "--format") {
            // A missing value becomes "", which fails the list below. A leading dot and upper case
            // are accepted: ".FLAC" becomes "flac".
            std::string ext = i + 1 < args.size() ? args[++i] : "";
            if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
            for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (ext != "wav" && ext != "flac" && ext != "ogg" && ext != "opus" && ext != "mp3") {
                c.Error = "--format takes wav, flac, ogg, opus or mp3";
                break;
            }
            c.StemFormat = ext;
        } else if (a == "--normalize") {
            c.Normalize = true;
            double v = 0;
            // The target is optional: a number next is it (LUFS are negative, so "-14" is no option).
            if (i + 1 < args.size() && numberOf(args[i + 1], v)) {
                ++i;
                if (v < -70 || v > 0) {
                    c.Error = "--normalize takes a loudness between -70 and 0 LUFS";
                    break;
                }
                c.NormalizeTarget = v;
            }
        } else if (a == "--bits") {
            double v = 0;
            // The word after --bits is consumed even when it is not a number. The value is
            // compared as a double, so "24.0" is accepted and stored as 24.
            if (i + 1 >= args.size() || !numberOf(args[++i], v) || (v != 16 && v != 24)) {
                c.Error = "--bits takes 16 or 24";
                break;
            }
            c.Bits = int(v);
        } else if (a == "--tempo") {
            double v = 0;
            // The floor check refuses 128.5. Any form strtod reads as a whole number passes, so
            // "1.3e2" gives 130.
            if (i + 1 >= args.size() || !numberOf(args[++i], v) || v < 120 || v > 160 || v != std::floor(v)) {
                c.Error = "--tempo takes a whole BPM from 120 to 160";
                break;
            }
            c.Tempo = int(v);
        } else if (a == "--key-lock" || a == "--no-key-lock") {
            // KeyLock stays -1 unless one of these two options appears. The -1 means the mix's own
            // setting is kept.
            c.KeyLock = a == "--key-lock" ? 1 : 0;
        } else if (a == "--quality") {
            double v = 0;
            if (i + 1 >= args.size() || !numberOf(args[++i], v) || v < 0 || v > 10) {
                c.Error = "--quality takes a number from 0 (smallest) to 10 (best)";
                break;
            }
            // The 0..10 scale is stored as 0..1, so the usual 7 gives the default 0.7.
            c.Quality = v / 10.0;
        } else if (a.rfind("--setup", 0) == 0) {
            // rfind with position 0 is a prefix test. "--setup" gives "form" and "--setup=full"
            // gives "full". "--setup=" and "--setupx" give "", which the check below refuses.
            // "--setup=form" passes as "form".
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
    // The words are joined with single spaces: {"/opt/nubo", "d"} gives "/opt/nubo d".
    for (size_t i = 0; i < words.size(); ++i) c.StartCommand += (i ? " " : "") + words[i];
    // A sample folder is accepted only with --setup=KIND, so plain --setup (kind "form") refuses
    // it.
    if (c.Error.empty() && !c.SampleDir.empty() && (c.Setup.empty() || c.Setup == "form"))
        c.Error = "--sample-dir goes with --setup=KIND";
    // Render options are detected by differing from the defaults in CommandLine. So "--bits 16",
    // "--quality 7" or "--format wav" given without --render go unnoticed.
    const bool renderOption =
        c.Stems || c.Normalize || c.Bits != 16 || c.Quality != 0.7 || c.StemFormat != "wav" || c.Tempo != 0 ||
        c.KeyLock >= 0;
    if (c.Error.empty() && renderOption && c.RenderIn.empty())
        c.Error = "--stems, --format, --normalize, --bits, --quality, --tempo and --key-lock go with --render";
    if (c.Error.empty() && c.StemFormat != "wav" && !c.Stems) c.Error = "--format goes with --stems (a file's format is its extension)";
    // A render target that IsStreamTarget accepts cannot hold several stem files.
    if (c.Error.empty() && c.Stems && IsStreamTarget(c.RenderOut)) c.Error = "--stems needs a folder, not a stream";
    if (c.Error.empty() && !c.Setup.empty() && c.Uninstall) c.Error = "--setup and --uninstall exclude each other";
    return c;
}

// The search runs on a lower-cased copy of the same length, so a position found there also holds
// in command. "/NUBO" is found like "/nubo".
std::string ProgramDirFromCommand(std::string& command) {
    std::string lowered = command;
    for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    size_t at = lowered.find("/nubo");
    if (at == std::string::npos) at = lowered.find("\\nubo");
    // The rule needs the marker past position 2. "/nubo d" (found at 0) is refused, while
    // "/usr/share/nubo d" (found at 10) passes.
    if (at == std::string::npos || at <= 2 || command.size() < 2) return "";
    // All but the last character is taken, trimmed of spaces on both sides. From "/usr/share/nubo
    // d" this leaves "/usr/share/nubo".
    std::string dir = command.substr(0, command.size() - 1);
    size_t a = dir.find_first_not_of(' '), b = dir.find_last_not_of(' ');
    // A part made only of spaces gives npos, so the folder becomes "".
    dir = a == std::string::npos ? "" : dir.substr(a, b - a + 1);
    // Only the last character remains as the command, "d" in the example above.
    command = command.substr(command.size() - 1);
    return WithSlash(ToNativePath(dir));
}

bool SkipsIntro(const std::string& command) {
    // Only the last character counts, so "/usr/share/nubo D" skips the intro and an empty command
    // does not.
    return !command.empty() && (command.back() == 'd' || command.back() == 'D');
}

std::string UsageText() {
    return "Usage: nubo [--windowed] [--size WxH] [d]\n"
           "       nubo --render IN.mix OUT.wav|.flac|.ogg|.opus|.mp3 [--normalize [LUFS]] [--bits 24]\n"
           "                    [--quality Q] [--tempo BPM] [--key-lock|--no-key-lock]\n"
           "       nubo --render IN.mix OUT_DIR --stems [--format EXT] [--normalize [LUFS]]\n"
           "       nubo --setup[=full|minimal|start] [--sample-dir DIR] [--no-start]\n"
           "       nubo --uninstall [--yes]\n"
           "  --windowed        run in a window instead of full screen\n"
           "  --size WxH        treat the screen as WxH pixels (chooses the layout)\n"
           "  d                 skip the logo and the intro\n"
           "  --render IN OUT   render a mix to a wave file without opening a window; OUT may be\n"
           "                    - (standard output), a FIFO or a device, which get the wave as a\n"
           "                    stream; messages go to standard error. Exit status: 0 rendered,\n"
           "                    1 nothing rendered, 2 arguments not understood, 3 rendered but\n"
           "                    something named on standard error was left out. The extension\n"
           "                    chooses the format; the file's loudness is reported on stderr\n"
           "  --normalize [L]   measure, then render at L LUFS (default -14), true peak at most\n"
           "                    -1 dBTP\n"
           "  --bits 24         a 24-bit wave instead of 16-bit\n"
           "  --tempo BPM       render at this tempo (120-160) instead of the mix's\n"
           "  --key-lock        the tempo keeps the key (stretches time); --no-key-lock resamples\n"
           "  --quality Q       Ogg Vorbis, Opus and MP3: 0 (smallest) to 10 (best), default 7\n"
           "  --stems           OUT is a folder: one file per used track, NN-<first loop>.EXT,\n"
           "                    without the master limiter (--format wav|flac|ogg|opus|mp3)\n"
           "  --setup           the setup form: choose the sample folder and the kind of installation\n"
           "  --setup=KIND      install without the form (sample folder, cache archive of the full,\n"
           "                    minimal or start size, records, menu entry), then start\n"
           "  --sample-dir DIR  the sample folder to install into (default ~/.local/share/nubo)\n"
           "  --no-start        end after --setup instead of starting\n"
           "  --uninstall       remove the working files and the menu entry; the user's own\n"
           "                    files and their folders stay (--yes: without asking)\n";
}

}  // namespace nubo
