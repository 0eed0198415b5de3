/*
 * Renders mixes to audio without a window. SetUpFoldersForTools and LoadLibraryForTools prepare a
 * Program's folders and library for tool use. RenderMix reads a mix, opens the engine's export and
 * drives playback until it ends, collecting the warning boxes shown meanwhile as left-out lines.
 * RenderMixNormalized and RenderStems call RenderMix several times, a measuring pass before the
 * writing passes when normalising. RenderFromCommandLine chooses among them, prints to stderr and
 * returns the exit status. Questions during a command-line render are answered by TerminalDialogs
 * without waiting.
 */
#include "startup/render.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "arrangement/tracks.h"
#include "dispatch/export_stems.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "engine/ui/dialogs.h"
#include "library/archives.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/program.h"
#include "startup/tool_program.h"
#include "program/texts.h"
#include "startup/install_mode.h"
#include "startup/layout.h"

namespace nubo {

// BaseDir is ProgramDir without its last 10 characters, or "" when ProgramDir is no longer than
// that; the roots below are built from it. The screen is set to 1280x960, so ApplyLayout chooses
// as it would for a screen of that size.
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

// The library is loaded, ordered and measured before the archives open. The shipped archive is
// opened together with the installed cache, which is "" when the samples live in the program's own
// folder.
void LoadLibraryForTools(Program& p) {
    SetNumberRanges(p);
    LoadZEBs(p);
    RebuildImportOrder(p);
    sorting(p, false);
    SetPixelWidths(p);
    OpenArchives(p, p.start.RootDir + "zeb/l_demo20", InstalledCacheArchive(p));
    SetNumberRanges(p);
}

namespace {

// The folder includes its slash: "a/b.wav" gives "a/", and a name without a slash gives "./".
std::string folderOfPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// "songs/My Song.mix" -> "My Song"
std::string stemOfPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // A dot at position 0 is not an extension, so ".mix" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Why a wave could not be opened for writing, from what stands there and errno.
std::string whyNotWritable(const std::string& wavePath, int error) {
    // EISDIR and ENODEV are explained by what stands at the path, and ENXIO by the missing reader.
    // Any other errno uses the system text.
    if (error == EISDIR || error == ENODEV) return "it is " + SpecialFileKind(wavePath);
    if (error == ENXIO) return "no program reads from it";
    return std::strerror(error);
}

// A message box's text on one line (its own lines indented below the first).
std::string terminalText(const std::string& text) {
    // Carriage returns are dropped. Each newline is followed by six spaces, the width of the
    // "nubo: " prefix the caller prints.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        out += text[i] == '\n' ? std::string("\n      ") : std::string(1, text[i]);
    }
    return out;
}

}  // namespace

bool RenderMix(Program& p, const std::string& mixPath, const std::string& wavePath, std::string& error,
               std::vector<std::string>* leftOut, const ExportOptions& options) {
    // Only boxes shown after this point belong to this render.
    const size_t shown = p.dialogs.Shown.size();
    size_t until = SIZE_MAX;  // the export's own end message is not something left out
    // Every warning the render met, in the order it came, and the sounds the engine could not play.
    auto collect = [&] {
        if (!leftOut) return;
        // until stops the scan before the export's own end message once playback has ended the
        // export.
        for (size_t i = shown; i < std::min(until, p.dialogs.Shown.size()); ++i) {
            const ShownBox& b = p.dialogs.Shown[i];
            if (b.icon != MsgIcon::Warning) continue;
            std::string line = terminalText(b.text);
            // For question boxes the answer is appended, so a No that left something out is
            // visible.
            if (b.buttons != MsgButtons::Ok && b.buttons != MsgButtons::OkCancel)
                line += b.answer == IdYes ? " [Yes]" : b.answer == IdCancel ? " [Cancel]" : " [No]";
            leftOut->push_back(line);
        }
        for (const std::string& name : p.engine.AExportLeftOut())
            leftOut->push_back(name + " could not be played: the wave is silent where it was placed");
    };
    // A device, FIFO or folder in place of the mix is refused before reading.
    if (std::string kind = SpecialFileKind(mixPath); !kind.empty()) {
        error = "cannot read " + mixPath + ": " + (kind.rfind("a ", 0) == 0 ? "it is " + kind + ", not a mix file" : kind);
        return false;
    }
    if (!ReadMix(p, mixPath, p.start.SampleDir)) {
        // When reading fails, the last message shown during the read is used as the reason.
        error = p.dialogs.Shown.size() > shown ? terminalText(p.dialogs.Shown.back().text) : "cannot read " + mixPath;
        if (error.empty()) error = mixPath + " is not a mix file this program can read";
        return false;
    }
    // The special track is emptied, so only the mix's own tracks play.
    p.arrangement.Tracks[kSpecialTrack].Count = 0;
    p.arrangement.Tracks[kSpecialTrack].Events[0] = PlacedSample{};
    // A tempo outside 120..160, such as the default 0, keeps the mix's tempo, and a keyLock of -1
    // keeps its key lock.
    if (options.tempo >= 120 && options.tempo <= 160) p.mix.Settings.Tempo = options.tempo;
    if (options.keyLock >= 0) p.mix.Settings.KeyLock = options.keyLock == 1;
    int end = SongEndTicks(p, false);
    if (end <= 0) {
        // An empty library drops every placed loop: name the library, not the mix.
        const std::vector<int16_t>& source = p.library.Samples.Source;
        // An empty sample source also counts as an empty library.
        bool libraryEmpty = std::all_of(source.begin(), source.end(), [](int16_t s) { return s == 0; });
        std::string user = p.start.WindowsDir + "l_demo20.inf";
        std::string library = FileExists(user) ? user : p.start.RootDir + "zeb/l_demo20.inf";
        // Samples left out on reading are named in the messages before this line.
        bool droppedSome = std::any_of(p.dialogs.Shown.begin() + long(shown), p.dialogs.Shown.end(),
                                       [](const ShownBox& b) { return b.icon == MsgIcon::Warning; });
        error = libraryEmpty ? "the sound library " + library + " holds no samples: it is missing or damaged"
                : droppedSome ? "nothing of " + mixPath + " can be rendered: every sample it places was left out (named above)"
                              : mixPath + " holds no samples to render";
        collect();
        return false;
    }
    // The length is rounded to whole bars: a song of 2.5 bars gives 3.
    int bars = int(std::lround(end / double(kTicksPerBar)));
    Transport& t = p.transport;
    t.ExportRunning = true;
    t.ExportFinished = false;
    t.ExportPath = wavePath;
    ExportOptions shaped = options;
    if (shaped.title.empty()) shaped.title = !p.mix.Settings.SongName.empty() ? p.mix.Settings.SongName : stemOfPath(mixPath);
    if (shaped.artist.empty()) shaped.artist = p.mix.Settings.Composer;
    p.engine.AExportOptions(shaped);
    // The export's length at the song's tempo is set when it opens (a stream's header says it),
    // before playback would set the tempo.
    p.engine.SetKeyLock(p.mix.Settings.KeyLock);
    p.engine.ASetPitch(PitchFromTempo(p.mix.Settings.Tempo));
    if (!p.engine.AExport(wavePath, int64_t(bars) * kBytesPerBarInt)) {
        // errno is saved at once, before the following calls can change it.
        const int why = errno;
        t.ExportRunning = false;
        error = "cannot write " + wavePath + ": " + whyNotWritable(wavePath, why);
        collect();
        return false;
    }
    t.RedBar = 0;
    t.LoopOn = false;
    // Playback runs only while EngineReady is above 0.
    p.start.EngineReady = 1;
    PlayInit(p, PlayStart::Normal);
    // Playback ends the export at the song's end; the engine renders as fast as pieces come.
    while (t.Playing) {
        const size_t before = p.dialogs.Shown.size();
        PlayUpdate(p, PlayPhase::Regular);
        // The update that ended the export may have shown its end message, so only boxes from
        // before that update are counted.
        if (!t.ExportRunning && until == SIZE_MAX) until = before;
    }
    // If playback stopped while the export still ran, it is stopped here and later boxes are not
    // counted.
    if (t.ExportRunning) {
        until = p.dialogs.Shown.size();
        AllStop(p, StopKind::Normal);
    }
    collect();
    if (!t.ExportFinished || !t.ExportSucceeded) {
        error = IsStreamTarget(wavePath)
                    ? "could not write all of " + wavePath + " (the program reading it may have stopped)"
                    : "could not write " + wavePath + " (the disk may be full or the folder read-only)";
        return false;
    }
    return true;
}

bool RenderMixNormalized(Program& p, const std::string& mixPath, const std::string& wavePath, double target,
                         double ceiling, std::string& error, std::vector<std::string>* leftOut,
                         const ExportOptions& options) {
    // Two full renders are made: the first only measures loudness, the second writes with the gain
    // that reaches the target. Only the first reports left-out material, so each item is named
    // once.
    ExportOptions measure = options;
    measure.measureOnly = true;
    if (!RenderMix(p, mixPath, wavePath, error, leftOut, measure)) return false;
    ExportOptions write = options;
    write.gainDb = NormalizeGain(p.engine.AExportLoudness(), target, ceiling);
    return RenderMix(p, mixPath, wavePath, error, nullptr, write);  // what it leaves out is said once
}

bool RenderStems(Program& p, const std::string& mixPath, const std::string& folder, const std::string& extension,
                 std::string& error, std::vector<std::string>* leftOut, const ExportOptions& options,
                 const double* normalizeTo, std::vector<std::string>* files) {
    // The mix is read here only to name its stems, and each RenderMix below reads it again.
    if (!ReadMix(p, mixPath, p.start.SampleDir)) {
        error = "cannot read " + mixPath;
        return false;
    }
    struct Stem {
        int track;
        std::string name;
    };
    std::vector<Stem> stems;
    const std::vector<std::string> names = StemLoopNames(p);
    // Only tracks below the special track whose StemLoopNames entry is not empty become stems.
    for (int k = 0; k < kSpecialTrack; ++k)
        if (!names[size_t(k)].empty()) stems.push_back({k, names[size_t(k)]});
    // With no stem, rendering the whole mix to the folder's path lets RenderMix report the reason.
    if (stems.empty()) return RenderMix(p, mixPath, folder, error, leftOut, options);  // says why
    const std::string dir = WithSlash(folder);
    if (!MakeFolders(folder, error)) return false;
    ExportOptions shape = options;
    shape.limiter = false;
    shape.formatFromName = true;
    // The whole mix is measured once and that gain, with a ceiling of -1, is given to every stem.
    if (normalizeTo) {
        // One gain for all, so that they still add up to the mix.
        ExportOptions measure = shape;
        measure.measureOnly = true;
        if (!RenderMix(p, mixPath, dir + "mix." + extension, error, nullptr, measure)) return false;
        shape.gainDb = NormalizeGain(p.engine.AExportLoudness(), *normalizeTo, -1.0);
    }
    for (size_t i = 0; i < stems.size(); ++i) {
        const std::string path = dir + StemFileName(stems[i].track, stems[i].name, extension);
        ExportOptions one = shape;
        one.soloTrack = stems[i].track;
        // Left-out lines are collected only for the first stem, since each stem renders the same
        // mix. The first failing stem ends the loop.
        if (!RenderMix(p, mixPath, path, error, i == 0 ? leftOut : nullptr, one)) return false;
        if (files) files->push_back(path);
    }
    return true;
}

void RemoveRenderLeftovers(const Program& p, const std::string& wavePath) {
    RemoveStaleTemporaryFiles(p);
    // "-" is standard output, which has no folder of its own.
    if (wavePath != "-") RemoveStaleTemporaries(folderOfPath(ToNativePath(wavePath)));
}

namespace {

// The terminal answers no question: a missing file is left out, nothing is looked for.
class TerminalDialogs : public Dialogs {
protected:
    // Any yes/no question is answered No and any other box Ok.
    int ShowMsgBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? IdNo : IdOk;
    }
    std::string ShowFileDialog(FileDialogKind) override { return ""; }
    MenuPath ShowPopupMenu(const std::vector<MenuItem>&, int, int) override { return {}; }
};

}  // namespace

int RenderFromCommandLine(const std::string& programDir, const std::string& mixPath, const std::string& wavePath,
                          const RenderRequest& request) {
    TerminalDialogs dialogs;
    ToolProgram tool(programDir, ToolProgram::Library::Load, PrivateRuntimeDir(), &dialogs);
    Program& p = tool.p;
    RemoveRenderLeftovers(p, wavePath);
    // Like any tool writing into a FIFO, the render waits for the program that reads it.
    AtomicFile::SetReaderWait(-1);
    std::string error;
    std::vector<std::string> leftOut;
    ExportOptions options;
    options.wave24 = request.wave24;
    options.quality = request.quality;
    options.tempo = request.tempo;
    options.keyLock = request.keyLock;
    std::vector<std::string> stems;
    bool written = false;
    if (request.stems)
        written = RenderStems(p, mixPath, wavePath, request.stemFormat, error, &leftOut, options,
                              request.normalize ? &request.target : nullptr, &stems);
    else if (request.normalize)
        written = RenderMixNormalized(p, mixPath, wavePath, request.target, request.ceiling, error, &leftOut, options);
    else
        written = RenderMix(p, mixPath, wavePath, error, &leftOut, options);
    AtomicFile::SetReaderWait(0);
    // Left-out lines are printed first, so the failure or the exit-status line follows what it
    // refers to.
    for (const std::string& line : leftOut) std::fprintf(stderr, "nubo: %s\n", line.c_str());
    if (!written) {
        std::fprintf(stderr, "nubo: %s\n", terminalText(error).c_str());
        return kRenderFailed;
    }
    for (const std::string& stem : stems) std::fprintf(stderr, "nubo: wrote %s\n", stem.c_str());
    // Loudness is printed only for a single file; for stems the last export would be one stem.
    if (std::string loud = LoudnessText(p.engine.AExportLoudness()); !loud.empty() && !request.stems)
        std::fprintf(stderr, "nubo: loudness of %s: %s\n", wavePath == "-" ? "the wave" : wavePath.c_str(), loud.c_str());
    // A file written with left-out lines returns kRenderPartial instead of kRenderComplete.
    if (!leftOut.empty()) {
        std::fprintf(stderr, "nubo: %s was written without what is named above (exit status %d)\n",
                     wavePath == "-" ? "the wave" : wavePath.c_str(), int(kRenderPartial));
        return kRenderPartial;
    }
    return kRenderComplete;
}

}  // namespace nubo
