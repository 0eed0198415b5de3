/*
 * Writes one audio file per ordinary track by soloing each track in turn and driving playback here
 * until that track's export ends. ExportStemsCommand stops playback and asks for a target through
 * the wave export dialog. It derives the folder "<base> stems/" from the chosen path, asks before
 * writing into a folder that already holds files, and reports the result. ExportStems names each
 * file with StemFileName from the loop name StemLoopNames picks for the track. It stops at the
 * first failure and leaves the error text in its out parameter.
 */
#include "dispatch/export_stems.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "arrangement/tracks.h"
#include "dispatch/transport_control.h"
#include "platform/files.h"
#include "playback/transport.h"
#include "program/program.h"
#include "screen/cursors.h"

namespace nubo {

std::string StemFileName(int track, const std::string& loopName, const std::string& extension) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", track + 1);
    std::string name;
    for (char c : loopName) {
        unsigned char u = static_cast<unsigned char>(c);
        bool unsafe = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                      c == '>' || c == '|';
        name += unsafe ? '_' : c;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(0, 1);
    if (name.empty()) name = "track";
    return number + name + "." + extension;
}

std::vector<std::string> StemLoopNames(const Program& p) {
    // One entry per ordinary track. An empty track keeps "", which ExportStems skips. The earliest
    // placed sample names the track, the first by index on a tie. A bad number or an empty name
    // gives "track".
    std::vector<std::string> names(kSpecialTrack);
    for (int k = 0; k < kSpecialTrack; ++k) {
        const Track& t = p.arrangement.Tracks[size_t(k)];
        const PlacedSample* first = nullptr;
        for (int i = 0; i < t.Count; ++i)
            if (!first || t.Events[size_t(i)].Position < first->Position) first = &t.Events[size_t(i)];
        if (!first) continue;
        const int no = first->SampleNo;
        names[size_t(k)] = no >= 0 && no < kSampleSlots ? p.library.Samples.Name[size_t(no)] : "";
        if (names[size_t(k)].empty()) names[size_t(k)] = "track";
    }
    return names;
}

bool ExportStems(Program& p, const std::string& folder, const std::string& extension, const ExportOptions& options,
                 std::vector<std::string>* files, std::string& error) {
    const int end = SongEndTicks(p, false);
    const std::vector<std::string> names = StemLoopNames(p);
    if (end <= 0) {
        error = "the song holds no loops";
        return false;
    }
    const std::string dir = WithSlash(folder);
    std::error_code ec;
    std::filesystem::create_directories(ToNativePath(dir), ec);
    if (ec) {
        error = "cannot make the folder " + folder + ": " + ec.message();
        return false;
    }
    // The song length is rounded to whole bars. The byte length is computed in 64 bits before it
    // reaches the engine.
    const int bars = int(std::lround(end / double(kTicksPerBar)));
    Transport& t = p.transport;
    for (int k = 0; k < kSpecialTrack; ++k) {
        if (names[size_t(k)].empty()) continue;
        const std::string path = dir + StemFileName(k, names[size_t(k)], extension);
        // Each stem gets its own copy of the options: format taken from the file name, limiter
        // off, only track k sounding.
        ExportOptions one = options;
        one.formatFromName = true;
        one.limiter = false;
        one.soloTrack = k;
        p.engine.AExportOptions(one);
        if (!p.engine.AExport(path, int64_t(bars) * kBytesPerBarInt)) {
            error = "cannot write " + path;
            return false;
        }
        // Not the export command's run: its end says nothing, this loop ends each stem itself.
        t.ExportRunning = false;
        t.ExportFinished = false;
        t.RedBar = 0;
        t.LoopOn = false;
        // Playback runs here from bar 0 without looping until it stops itself. ExportFinished is
        // read before the file is closed, and both the close and the finished flag must succeed.
        PlayInit(p, PlayStart::Normal);
        while (t.Playing) PlayUpdate(p, PlayPhase::Regular);
        const bool finished = t.ExportFinished;
        if (!p.engine.AExport("", 0) || !finished) {
            error = finished ? "could not write " + path + " (the disk may be full or the folder read-only)"
                             : "the export of " + path + " was stopped";
            return false;
        }
        if (files) files->push_back(path);
    }
    return true;
}

void ExportStemsCommand(Program& p) {
    AllStop(p, StopKind::Normal);
    MixState& m = p.mix;
    // The mix name without its last extension; a name with no dot is kept whole.
    const std::string mixStem = m.MixName.substr(0, m.MixName.find_last_of('.'));
    // The last export folder is used if it still exists, else $HOME, else no start folder.
    p.dialogs.StartFolder = !m.LastExportDir.empty() && DirExists(m.LastExportDir) ? m.LastExportDir : "";
    if (p.dialogs.StartFolder.empty())
        if (const char* home = std::getenv("HOME"); home && *home) p.dialogs.StartFolder = WithSlash(home);
    p.dialogs.StartName = (mixStem.empty() ? std::string("song") : mixStem) + ".wav";
    p.dialogs.DoWaveExportDlg();
    std::string path = p.dialogs.DLG_GetResult();
    // The result is cut at its first NUL.
    path = path.substr(0, path.find('\0'));
    if (path.empty() || IsStreamTarget(path)) {
        DefaultCursor(p);
        return;
    }
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts as an extension only after the last slash, so "/a.b/song" has none.
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExt ? path.substr(0, dot) : path;
    const std::string extension = ExportExtension(ExportFormatOf(path));
    const std::string folder = base + " stems/";
    m.LastExportDir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    ExportOptions options;
    options.title = m.Settings.SongName;
    options.artist = m.Settings.Composer;
    // Confirmation is asked only for an existing folder that is not empty; any answer but OK
    // aborts.
    if (DirExists(folder) && !std::filesystem::is_empty(ToNativePath(folder)) &&
        p.dialogs.MsgBox(folder + " already holds files: stems of the same names are replaced.", "Export stems",
                         MsgButtons::OkCancel, MsgIcon::Warning) != IdOk) {
        DefaultCursor(p);
        return;
    }
    WaitCursor(p);
    std::vector<std::string> files;
    std::string error;
    const bool ok = ExportStems(p, folder, extension, options, &files, error);
    DefaultCursor(p);
    if (ok)
        p.dialogs.MsgBox(std::to_string(files.size()) + " stems written to " + folder, "Export stems", MsgButtons::Ok,
                         MsgIcon::Information);
    else
        p.dialogs.MsgBox("Stems: " + error, "Export stems", MsgButtons::Ok, MsgIcon::Warning);
}

}  // namespace nubo
