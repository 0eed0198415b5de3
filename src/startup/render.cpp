#include "startup/render.h"

#include <algorithm>
#include <cmath>

#include "arrangement/tracks.h"
#include "library/archives.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "playback/transport.h"
#include "program/program.h"
#include "program/texts.h"
#include "startup/install_mode.h"
#include "startup/layout.h"

namespace nubo {

void SetUpFoldersForTools(Program& p, const std::string& programDir) {
    Startup& s = p.start;
    s.StartDir = s.ProgramDir = WithSlash(programDir);
    LoadTextTable(p);
    s.BaseDir = s.ProgramDir.size() > 10 ? s.ProgramDir.substr(0, s.ProgramDir.size() - 10) : "";
    s.RootDir = s.BaseDir + "nubo/";
    s.SampleDir = s.RootDir + "zeb/";
    s.WindowsDir = ConfigDir();
    s.TempDir = PrivateRuntimeDir();
    s.ScreenWidthPx = 1280;
    s.ScreenHeightPx = 960;
    ApplyLayout(p);
}

void LoadLibraryForTools(Program& p) {
    SetNumberRanges(p);
    LoadZEBs(p, "aktiv");
    RebuildImportOrder(p);
    sorting(p, false);
    SetPixelWidths(p);
    OpenArchives(p, p.start.RootDir + "zeb/l_demo20", InstalledCacheArchive(p));
    SetNumberRanges(p);
}

bool RenderMix(Program& p, const std::string& mixPath, const std::string& wavePath, std::string& error) {
    if (!FileExists(mixPath)) {
        error = "cannot read " + mixPath + ": no such file";
        return false;
    }
    size_t shown = p.dialogs.Shown.size();
    if (!ReadMix(p, mixPath, p.start.SampleDir)) {
        error = p.dialogs.Shown.size() > shown ? p.dialogs.Shown.back().text : "cannot read " + mixPath;
        if (error.empty()) error = mixPath + " is not a mix file this program can read";
        return false;
    }
    p.arrangement.Tracks[kSpecialTrack].Count = 0;
    p.arrangement.Tracks[kSpecialTrack].Events[0] = PlacedSample{};
    int end = SongEndTicks(p, false);
    if (end <= 0) {
        // An empty library drops every placed loop: name the library, not the mix.
        const std::vector<int16_t>& source = p.library.Samples.Source;
        bool libraryEmpty = std::all_of(source.begin(), source.end(), [](int16_t s) { return s == 0; });
        std::string user = p.start.WindowsDir + "l_demo20.inf";
        std::string library = FileExists(user) ? user : p.start.RootDir + "zeb/l_demo20.inf";
        error = libraryEmpty ? "the sound library " + library + " holds no samples: it is missing or damaged"
                             : mixPath + " holds no samples to render";
        return false;
    }
    int bars = int(std::lround(end / 128.0));
    Transport& t = p.transport;
    t.ExportRunning = true;
    t.ExportFinished = false;
    t.ExportPath = wavePath;
    if (!p.engine.AExport(wavePath, int64_t(bars) * kBytesPerBarInt)) {
        t.ExportRunning = false;
        error = "cannot write " + wavePath;
        return false;
    }
    t.RedBar = 0;
    t.LoopOn = false;
    p.start.EngineReady = 1;
    PlayInit(p, "Normal");
    // Playback ends the export at the song's end; the engine renders as fast as pieces come.
    while (t.Playing) PlayUpdate(p, 0);
    if (t.ExportRunning) AllStop(p, "Normal");
    if (!t.ExportFinished || !t.ExportSucceeded) {
        error = "could not write " + wavePath + " (the disk may be full or the folder read-only)";
        return false;
    }
    return true;
}

}  // namespace nubo
