/*
 * Runs the installer outside the setup form. InstallFromCommandLine and InstallOnFirstStart call
 * Installiere with a kind and a sample folder, print any failure message flattened to one line,
 * and write the desktop entry only after a success. UninstallFromCommandLine prints the report of
 * Uninstall. InstalledCacheArchive tells the rest of the program where an installation's cache
 * archive lies.
 */
#include "startup/install_mode.h"

#include <unistd.h>

#include <cstdio>

#include "platform/files.h"
#include "program/program.h"
#include "setup/installer.h"

namespace nubo {

namespace {

// Any kind other than "full" or "minimal" becomes Start.
InstallType typeOf(const std::string& kind) {
    return kind == "full" ? InstallType::Full : kind == "minimal" ? InstallType::Minimal : InstallType::Start;
}

// Line breaks become spaces and leading spaces are dropped, so "\r\nDisk full" prints as "Disk
// full".
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

}  // namespace

bool InstallFromCommandLine(Program& p, const std::string& kind, const std::string& sampleDir,
                            const std::string& executable) {
    std::string dir = sampleDir.empty() ? DefaultSampleDir() : sampleDir;
    InstallProgress progress;
    std::string last;
    // A label is printed only when it differs from the previous one, so repeated updates of the
    // same text show once. The flush makes progress appear at once when stdout is a pipe.
    progress.ShowLabel = [&last](const std::string& text) {
        std::string line = oneLine(text);
        if (line != last) std::printf("%s\n", line.c_str());
        last = line;
        std::fflush(stdout);
    };
    std::string message;
    if (!Installiere(p, typeOf(kind), dir, message, progress)) {
        std::fprintf(stderr, "nubo: %s\n", oneLine(message).c_str());
        return false;
    }
    WriteDesktopEntry(p, executable);
    std::printf("nubo: installed into %s (records in %s)\n", p.start.SampleDir.c_str(), p.start.WindowsDir.c_str());
    return true;
}

void UninstallFromCommandLine(Program& p) {
    std::string report = UninstallReportText(p, Uninstall(p), true);
    for (char& c : report)
        if (c == '\r') c = '\n';
    std::printf("nubo: %s\n", report.c_str());
}

bool InstallOnFirstStart(Program& p, const std::string& executable) {
    const Startup& s = p.start;
    // Nothing happens when an installation exists or the config folder already holds its own
    // l_demo20.inf.
    if (IsInstalled(p) || FileExists(s.WindowsDir + "l_demo20.inf")) return false;
    std::string shipped = s.RootDir + "zeb/";
    // Only a shipped "zeb/" folder that exists and is not writable leads to an installation.
    // access returning 0 for W_OK means it is writable.
    if (!DirExists(shipped) || ::access(shipped.c_str(), W_OK) == 0) return false;
    std::string message;
    if (!Installiere(p, InstallType::Start, DefaultSampleDir(), message)) {
        std::fprintf(stderr, "nubo: %s\n", oneLine(message).c_str());
        return false;
    }
    WriteDesktopEntry(p, executable);
    std::fprintf(stderr, "nubo: first start: working files in %s\n", p.start.SampleDir.c_str());
    return true;
}

std::string InstalledCacheArchive(const Program& p) {
    const Startup& s = p.start;
    // An empty SampleDir, or one equal to the shipped "zeb/" folder, has no separate cache.
    if (s.SampleDir.empty() || s.SampleDir == s.RootDir + "zeb/") return "";
    std::string cache = s.SampleDir + "l_demo20";
    return FileExists(cache) ? cache : "";
}

}  // namespace nubo
