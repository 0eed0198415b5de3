#include "dispatch/mix_commands.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sliders.h"
#include "mixfile/dialog_folders.h"
#include "mixfile/mix_format.h"
#include "mixfile/recent_mixes.h"
#include "mixfile/recovery.h"
#include "dispatch/history.h"
#include "mixfile/undo.h"
#include "platform/files.h"
#include "platform/session_end.h"
#include "platform/test_points.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "library/user_samples.h"

namespace nubo {

namespace {

std::string folderOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

std::string fileNameOf(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string trimmed(std::string s) {
    s = s.substr(0, s.find('\0'));
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string stemOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string dialogFoldersFile(const Program& p) {
    return p.start.WindowsDir.empty() ? "" : p.start.WindowsDir + "folders";
}

// The mix the user loaded or saved, as opposed to the start mix that comes with the program.
bool hasOwnMixFile(const Program& p) {
    return !p.mix.MixName.empty() && !p.start.MixPath.empty() && p.start.MixPath != p.start.BaseDir + p.Text(M_START_MIX) &&
           DirExists(folderOf(p.start.MixPath));
}

// Save and export open beside the user's own mix; otherwise where the last one went.
std::string writeFolder(const Program& p, const std::string& last) {
    if (hasOwnMixFile(p)) return folderOf(p.start.MixPath);
    if (!last.empty() && last != p.start.SampleDir && DirExists(last)) return last;
    const char* home = std::getenv("HOME");
    return home && *home && DirExists(home) ? WithSlash(home) : last;
}

// A chosen file that exists is replaced only when the user says so.
bool confirmReplace(Program& p, const std::string& path) {
    if (!FileExists(path)) return true;
    return p.dialogs.MsgBox(path + " " + p.Text(M_REPLACE), p.Text(M_REPLACE_T), MsgButtons::YesNo, MsgIcon::Warning) == IdYes;
}

bool askDiscard(Program& p) {
    return p.dialogs.MsgBox(p.Text(M_DISCARD), p.Text(M_TITLE), MsgButtons::YesNo, MsgIcon::Warning) == IdYes;
}

void resetViewToStart(Program& p) {
    p.arrangement.FirstVisibleBar = 0;
    p.arrangement.RequestedFirstBar = 0;
    p.arrangement.View.OriginTick = 0;
    p.transport.RedBar = 0;
}

}  // namespace

// The track runs count up by track; the recording track has only the main screen's pair.
static_assert(A_L17 == A_L1 + 16 && A_R17 == A_R1 + 16 && A_ML16 == A_ML1 + 15 && A_MR16 == A_MR1 + 15);
static_assert(R_VOL16 == R_VOL1 + 15);

// What a read mix brings to the screen and the engine: view, tracks, ruler, controls and tempo.
static void showLoadedMix(Program& p, MixLoad kind) {
    MixState& m = p.mix;
    Track& special = p.arrangement.Tracks[kSpecialTrack];
    special.Count = 0;
    special.Events[0] = PlacedSample{};
    ShowMixName(p);
    resetViewToStart(p);
    if (kind != MixLoad::Demo) {
        MarkAllTracksDirty(p);
        ZSpuren(p);
        UpdateRuler(p);
    }
    ApplyTrackSettings(p);
    SetSliderAndState(p, R_TEMPO, TempoSliderValue(m.Settings.Tempo));
    p.engine.SetKeyLock(m.Settings.KeyLock);
    p.engine.ASetPitch(PitchFromTempo(m.Settings.Tempo));
    p.arrangement.Modified = false;
}

void ApplyTrackSettings(Program& p) {
    Screen& s = p.screen;
    const MixSettings& m = p.mix.Settings;
    for (int t = 0; t <= 16; ++t) {
        int mode = m.Pan[size_t(t)];
        if (t < 16) p.engine.AMitte(t, mode);
        bool left = mode == kPanBoth || mode == kPanLeft, right = mode == kPanBoth || mode == kPanRight;
        for (auto [mainObj, mixerObj, lit] :
             {std::tuple{A_L1 + t, A_ML1 + t, left}, std::tuple{A_R1 + t, A_MR1 + t, right}}) {
            if (IsSceneVisible(p, kSceneHaupt)) {
                if (lit) FadeIn(p, mainObj);
                else FadeOut(p, mainObj);
            }
            if (t < 16 && IsSceneVisible(p, kSceneMixer)) {
                if (lit) FadeIn(p, mixerObj);
                else FadeOut(p, mixerObj);
            }
            s.SetState(mainObj, lit ? 1 : 0);
            if (t < 16) s.SetState(mixerObj, lit ? 1 : 0);
        }
    }
    for (int t = 0; t < 16; ++t) {
        int volume = m.TrackVolume[size_t(t)];
        s.SetState(R_VOL1 + t, volume);
        p.engine.RWaveParam(WaveParam::TrackVolume, t, volume);
        if (IsSceneVisible(p, kSceneMixer)) SetSliderAndState(p, R_VOL1 + t, volume);
    }
}

void ShowMixName(Program& p) {
    std::string name = p.mix.MixName;
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    Textanzeige(p, "Mix", name);
}

// A save or export killed half-way leaves its temporary beside the file it was to replace: the
// folders this program writes to are swept at the start.
void RemoveStaleTemporaryFiles(const Program& p) {
    const Startup& st = p.start;
    const MixState& m = p.mix;
    std::set<std::string> folders = {st.WindowsDir, st.TempDir, st.SampleDir, m.LastLoadDir, m.LastSaveDir,
                                     m.LastExportDir, folderOf(st.MixPath)};
    if (!st.SampleDir.empty())
        for (const char* results : {"MIXWAVES/", "RECSAV/", "EFFECSAV/", "TIMESAV/", "HYPERSAV/"})
            folders.insert(WithSlash(st.SampleDir) + results);
    const SampleTable& t = p.library.Samples;
    for (size_t n = 0; n < t.Source.size(); ++n)
        if (t.Source[n] == kSourceFile && !t.FilePath[n].empty()) folders.insert(folderOf(ToNativePath(t.FilePath[n])));
    for (const std::string& f : folders)
        if (!f.empty()) RemoveStaleTemporaries(ToNativePath(f));
}

void StartMix(Program& p) {
    MixState& m = p.mix;
    m.LastExportDir = m.LastSaveDir = p.start.SampleDir;
    p.start.MixPath = p.start.BaseDir + p.Text(M_START_MIX);
    m.LastDialogPath = p.start.MixPath;
    m.LastLoadDir = folderOf(m.LastDialogPath);
    ReadDialogFolders(m, dialogFoldersFile(p));
    ReadRecentMixes(p);
    RemoveStaleTemporaryFiles(p);
    LoadMixFile(p, MixLoad::Start);
    if (!p.mix.History) StartHistory(p);  // no start mix: the history starts empty
    OfferRecovery(p);
}

void OfferRecovery(Program& p) {
    std::string file = RecoveryFile(p);
    if (file.empty() || !FileExists(file)) return;
    TestPoint("recovery offer");
    bool wanted = p.dialogs.MsgBox(p.Text(M_RECOVER), p.Text(M_TITLE), MsgButtons::YesNo, MsgIcon::Information) == IdYes;
    // The session ended while the question waited or the work loaded: nobody answered, so the work
    // stays for the next start.
    if (SessionEnding()) return;
    if (wanted && ReadMix(p, file, p.start.SampleDir)) {
        // The work comes back as it was when the session ended: unsaved, as the mix it belonged to
        // (its name in the title, saved beside it, studio results named after it).
        std::vector<uint8_t> bytes;
        std::string path, name;
        if (ReadWholeFile(file, bytes) && RecoveredMixName(bytes.data(), bytes.size(), path, name)) {
            p.mix.MixName = name;
            if (!path.empty()) p.start.MixPath = path;
        } else {
            p.mix.MixName.clear();  // an older program's recovery: a mix without a file of its own
        }
        showLoadedMix(p, MixLoad::Laden);
        p.arrangement.Modified = true;
        RecordStep(p, StepKind::LoadMix);  // unsaved: undo goes back to the start mix
    }
    if (SessionEnding()) return;
    RemoveFile(file);
}

void NewMix(Program& p, NewMixKind kind) {
    if (kind == NewMixKind::Ask) {
        AllStop(p, StopKind::Normal);
        // Nothing to lose, nothing to ask.
        if (p.arrangement.Modified && !askDiscard(p)) return;
    }
    if (kind != NewMixKind::NoUndo) SaveUndo(p);
    p.mix.MixName.clear();
    ShowMixName(p);
    resetViewToStart(p);
    ClearArrangement(p);
    UpdateRuler(p);
    MarkAllTracksDirty(p);
    ZSpuren(p);
    // A new mix starts with the default routing and no names; the tempo stays as set.
    MixSettings& m = p.mix.Settings;
    const MixSettings defaults;
    m.Pan = defaults.Pan;
    m.SongName.clear();
    m.Composer.clear();
    for (int track = 0; track < 16; ++track) m.TrackVolume[size_t(track)] = 26800;
    ApplyTrackSettings(p);  // the buttons, the mixer's faders and the engine follow
    RecordStep(p, StepKind::NewMix);
}

void NewMixCommand(Program& p) { NewMix(p, NewMixKind::Ask); }

void LoadMixCommand(Program& p) {
    MixState& m = p.mix;
    m.LastDialogPath.clear();
    if (p.arrangement.Modified && !askDiscard(p)) return;
    p.dialogs.StartFolder = m.LastLoadDir;
    p.dialogs.DoMixLoadDlg();
    std::string result = p.dialogs.DLG_GetResult();
    result = result.substr(0, result.find('\0'));
    m.LastDialogPath = result;
    if (!result.empty()) {
        m.LastLoadDir = folderOf(result);
        WriteDialogFolders(m, dialogFoldersFile(p));
        LoadMixFile(p, MixLoad::Laden);
    }
    DefaultCursor(p);
}

void LoadDroppedMix(Program& p, const std::string& path) {
    MixState& m = p.mix;
    if (p.arrangement.Modified && !askDiscard(p)) return;
    m.LastDialogPath = path;
    m.LastLoadDir = folderOf(path);
    WriteDialogFolders(m, dialogFoldersFile(p));
    LoadMixFile(p, MixLoad::Laden);
    DefaultCursor(p);
}

void LoadMixFile(Program& p, MixLoad kind) {
    MixState& m = p.mix;
    std::string path = ToNativePath(m.LastDialogPath);
    TestPoint("mix load");
    // Our reader takes the whole file into memory, so a read-only medium needs no copy first.
    // A failed load has said why and left the open mix untouched (no start mix: an empty one).
    if (!ReadMix(p, path, p.start.SampleDir)) return;
    m.MixName = fileNameOf(path);
    if (kind == MixLoad::Laden) {
        p.start.MixPath = path;
        NoteRecentMix(p, path);
    }
    showLoadedMix(p, kind);
    // The start mix begins the history; a later load is a step back from which undo returns.
    if (kind == MixLoad::Start || !p.mix.History) StartHistory(p);
    else RecordStep(p, StepKind::LoadMix);
    MarkHistorySaved(p);
}

void SaveMixCommand(Program& p) {
    MixState& m = p.mix;
    m.LastDialogPath = m.MixName;
    p.dialogs.SetMixSongName(m.Settings.SongName);
    p.dialogs.SetMixComposerName(m.Settings.Composer.substr(0, m.Settings.Composer.find('\0')));
    p.dialogs.StartFolder = writeFolder(p, m.LastSaveDir);
    p.dialogs.StartName = m.MixName;
    std::string path;
    // "No" to replacing a file goes back to the dialog, at the chosen place with the chosen name
    // (and the song and composer typed), to choose another.
    for (;;) {
        p.dialogs.DoMixSaveDlg();
        path = p.dialogs.DLG_GetResult();
        path = path.substr(0, path.find('\0'));
        m.LastDialogPath = path;
        if (path.empty()) return;
        m.LastSaveDir = folderOf(path);
        m.Settings.SongName = trimmed(p.dialogs.GetMixSongName());
        m.Settings.Composer = trimmed(p.dialogs.GetMixComposerName());
        WaitCursor(p);
        // A FIFO or a device chosen as it stands is written to under its own name.
        if (fileNameOf(path).find('.') == std::string::npos && !IsStreamTarget(path)) path += ".mix";
        if (confirmReplace(p, path)) break;
        DefaultCursor(p);
        p.dialogs.StartFolder = folderOf(path);
        p.dialogs.StartName = fileNameOf(path);
    }
    // Ask the folder before anything is written: an unwritable place (or a folder chosen as the
    // file) is reported, nothing lost. The probe is the save's own temporary, which a kill leaves
    // for the next start's sweep; a stream is not opened twice.
    AtomicFile probe;
    bool writable = IsStreamTarget(path) || probe.Open(path);
    probe.Discard();
    if (!writable) {
        DefaultCursor(p);
        p.dialogs.MsgBox(p.Text(M_SAVE_FAILED2) + " " + path + " " + p.Text(M_SAVE_FAILED), p.Text(M_SAVE_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (!SaveMixFile(p, path)) {
        DefaultCursor(p);
        p.dialogs.MsgBox(p.Text(M_SAVE_FAILED2) + " " + path + " " + p.Text(M_SAVE_FAILED), p.Text(M_SAVE_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    m.MixName = fileNameOf(path);
    ShowMixName(p);
    p.start.MixPath = path;
    // The load dialog follows the current mix: next time it opens where this one now lies.
    m.LastLoadDir = folderOf(path);
    WriteDialogFolders(m, dialogFoldersFile(p));
    NoteRecentMix(p, path);
    MarkHistorySaved(p);  // now under its file's name
    DefaultCursor(p);
}

bool SaveMixFile(Program& p, const std::string& path) {
    p.start.LibraryChanged = true;
    if (!WriteMix(p, path, p.dialogs.GetSavePlusSave() != 0)) return false;
    p.arrangement.Modified = false;
    MarkHistorySaved(p);
    return true;
}

void ExportWaveCommand(Program& p) {
    MixState& m = p.mix;
    m.LastDialogPath.clear();
    int end = 0;
    for (const Track& t : p.arrangement.Tracks) {
        if (t.Count == 0) continue;
        const PlacedSample& last = t.Events[size_t(t.Count) - 1];
        int bars = last.SampleNo >= 0 && last.SampleNo < kSampleSlots ? p.library.Samples.Bars[size_t(last.SampleNo)] : 0;
        end = std::max(end, last.Position + bars * kTicksPerBar - last.CutEnd);
    }
    m.ExportBars = int(std::nearbyint(end / double(kTicksPerBar)));
    int estimate = int(int64_t(m.ExportBars) * kBytesPerBarInt / 1048576) + 1;
    p.dialogs.SetWaveExportSize(estimate);
    p.dialogs.StartFolder = writeFolder(p, m.LastExportDir);
    p.dialogs.StartName = m.MixName.empty() ? "" : stemOf(m.MixName) + ".wav";
    std::string path;
    // "No" to replacing a file goes back to the dialog, to choose another name.
    for (;;) {
        p.dialogs.DoWaveExportDlg();
        path = p.dialogs.DLG_GetResult();
        path = path.substr(0, path.find('\0'));
        if (path.empty()) {
            DefaultCursor(p);
            return;
        }
        m.LastExportDir = folderOf(path);
        WriteDialogFolders(m, dialogFoldersFile(p));
        if (fileNameOf(path).find('.') == std::string::npos && !IsStreamTarget(path)) path += ".wav";
        if (confirmReplace(p, path)) break;
        DefaultCursor(p);
        p.dialogs.StartFolder = folderOf(path);
        p.dialogs.StartName = fileNameOf(path);
    }
    int64_t freeMb = p.engine.AGetFree(folderOf(path).empty() ? std::string(".") : folderOf(path));
    if (freeMb >= 0 && freeMb < estimate) {
        DefaultCursor(p);
        p.dialogs.MsgBox(p.Text(M_DISK_FULL) + " " + std::to_string(estimate) + " " + p.Text(M_DISK_FULL2) + " " + std::to_string(freeMb) +
                             " " + p.Text(M_DISK_FULL3),
                         p.Text(M_DISK_FULL_T), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    Transport& t = p.transport;
    t.ExportRunning = true;
    t.ExportFinished = false;
    t.ExportPath = path;
    WaitCursor(p);
    ExportOptions options;
    options.title = !m.Settings.SongName.empty() ? m.Settings.SongName : stemOf(fileNameOf(path));
    options.artist = m.Settings.Composer;
    p.engine.AExportOptions(options);
    if (!p.engine.AExport(path, int64_t(m.ExportBars) * kBytesPerBarInt)) {
        t.ExportRunning = false;
        DefaultCursor(p);
        p.dialogs.MsgBox(p.Text(M_EXPORT_FAILED2) + " " + path + " " + p.Text(M_SAVE_FAILED), p.Text(M_SAVE_FAILED_T), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    TaktAufNull(p);
    RotPlayRestart(p);
    TaktAufNullShown(p);
    p.platform.Invalidate(p.platform.Picture().bounds());
    t.LoopOn = false;
    PlayInit(p, PlayStart::Normal);
}

}  // namespace nubo
