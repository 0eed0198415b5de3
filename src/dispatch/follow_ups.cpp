/*
 * Runs the follow-ups one feature needs from others around that feature's own call, all through
 * the shared Program. Each feature call returns a flag, a code or a small result, and the command
 * here decides what else runs from it: stopping or restarting playback, saving the undo file,
 * recording a history step, redrawing the tracks, or opening and closing the time-stretch panel.
 * The order of steps matters. The undo file and history steps are taken before the state they
 * guard changes, and playback is stopped before the screen or song is changed under it.
 */
#include "dispatch/follow_ups.h"

#include <string>
#include <vector>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "controls/sample_editor.h"
#include "dispatch/export_stems.h"
#include "dispatch/scene_activation.h"
#include "engine/ui/menu.h"
#include "library/browser.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "library/sample_names.h"
#include "dispatch/wave_import.h"
#include "dispatch/history.h"
#include "dispatch/mix_commands.h"
#include "mixfile/undo.h"
#include "platform/files.h"
#include "screen/status_text.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/timer.h"
#include "dispatch/transport_control.h"
#include "mixfile/recent_mixes.h"
#include "platform/files.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/page_reader.h"
#include "screen/scenes.h"
#include "studios/effects.h"
#include "studios/time_stretch.h"

namespace nubo {

// TaktKlick's result decides everything: only 1 asks for a restart, and any other value is
// returned unchanged. A restart stops playback and lights the play button unless the matrix scene
// is showing, then starts playing again from the start kind Normal.
int RulerClick(Program& p, int button, int shift, int x, int y) {
    int restart = TaktKlick(p, button, shift, x, y);
    if (restart != 1) return restart;
    AllStop(p, StopKind::Normal);
    WaitCursor(p);
    if (!IsSceneVisible(p, kSceneMatrix)) ShowActive(p, B_PLAY);
    PlayInit(p, PlayStart::Normal);
    return 0;
}

void RulerDoubleClickCommand(Program& p) {
    // A negative result means the double click moved nothing, so neither the restart nor the shown
    // update runs; otherwise the earlier value is handed back once the play position has
    // restarted.
    int before = RulerDoubleClick(p);
    if (before < 0) return;
    RotPlayRestart(p);
    RulerDoubleClickShown(p, before);
}

void ScrollUpCommand(Program& p) {
    ScrollUp(p);
    // The first row scrolls at once, and the repeat started here goes on while the button is held.
    StartBrowserRepeat(p, 3);
}

void ScrollDownCommand(Program& p) {
    ScrollDown(p);
    StartBrowserRepeat(p, 4);
}

void ArrangementPressCommand(Program& p, int button, int shift, int x, int y, int mode) {
    // SofortAus runs before the press reaches the arrangement, so the press never acts while a
    // take is still running.
    SofortAus(p, SofortKind::Normal);
    ArrangementPress(p, button, shift, x, y, mode);
}

void ArrangementReleaseCommand(Program& p, int button, int shift, int x, int y, int mode) {
    // Asked before the release is applied, because the undo file must hold the tracks as they
    // were; once ArrangementRelease has run it is too late.
    if (ReleaseChangesTracks(p, button, x, y)) SaveUndo(p);
    ReleaseFollowUp after = ArrangementRelease(p, button, shift, x, y, mode);
    // A negative RedBar means the release did not set the red bar.
    if (after.RedBar >= 0) SetRot(p, after.RedBar);
    Transport& t = p.transport;
    // A restart happens only when the release drew a loop range while looping is on and the song
    // plays; stopping and starting again makes the new range take effect.
    if (after.LoopSet && t.LoopOn && t.Playing) {
        AllStop(p, StopKind::Normal);
        ShowActive(p, B_LOOP);
        ShowActive(p, B_PLAY);
        PlayInit(p, PlayStart::Normal);
    }
}

// Only the erase and menu codes are handled here, both returning -1 as taken; every other code
// from SampleKlick is passed back to the caller.
int SampleClick(Program& p, int button, int shift, int x, int y) {
    int taken = SampleKlick(p, button, shift, x, y);
    if (taken == kSampleKlickErase) {
        DeleteSamplesCommand(p);
        EraseCursor(p);
        return -1;
    }
    if (taken == kSampleKlickMenu) {
        AllStop(p, StopKind::Normal);
        // The click's coordinates are shifted by the program's origin before the menu gets them.
        SampleMenuCommand(p, x + p.start.OriginX, y + p.start.OriginY);
        return -1;
    }
    return taken;
}

void SampleMenuCommand(Program& p, int x, int y) {
    int choice = ShowSampleMenu(p, x, y);
    if (choice == kSampleMenuRename) {
        // Playback stops before the rename. WatchSampleNames records a step and starts tracking
        // this sample's names before they change. The tracks are rebuilt only when msgname reports
        // a rename.
        AllStop(p, StopKind::Normal);
        WatchSampleNames(p, p.library.Browser.CurrentSample);  // a rename is a step of the history
        if (msgname(p)) {
            AlleSpurenNeu(p);  // the blocks show the new labels
            ZSpuren(p);
        }
    } else if (choice == kSampleMenuDelete) {
        DeleteSamplesCommand(p);
    }
}

// A deleted wave file cannot come back: the history forgets the placed copies with the tracks.
void DeleteSamplesCommand(Program& p) {
    // Pending changes are recorded as their own step first. imloe then deletes the samples and
    // returns their numbers, which are used to purge the placed copies from the tracks and from
    // every history point.
    RecordStep(p);
    std::vector<int> gone = imloe(p);
    RemovePlacedCopies(p, gone);
    ForgetSamplesInHistory(p, gone);
}

void ShowDiskMenu(Program& p, int x, int y) {
    std::vector<std::string> items;
    // The first six menu entries must stay in this order, because the switch below picks the
    // action by index 0 to 5; an empty text from DiskText falls back to the key itself.
    for (const char* key : {"DISK_LOAD", "DISK_SAVE", "DISK_IMPORT", "DISK_EXPORT"}) {
        std::string text = DiskText(p.screen, key);
        items.push_back(text.empty() ? key : text);
    }
    const std::string stems = DiskText(p.screen, "DISK_EXPORT_STEMS");
    items.push_back(stems.empty() ? "Export stems" : stems);
    // The label names what choosing it would do: "off" while key lock is on.
    items.push_back(p.mix.Settings.KeyLock ? "Key lock off (Ctrl+K)" : "Key lock on (Ctrl+K)");
    std::vector<MenuItem> menu;
    for (const std::string& item : items) menu.emplace_back(item);
    // The last mixes loaded or saved, by name and folder; one that is gone shows greyed.
    const std::vector<std::string> recent = p.mix.RecentMixes;
    const int firstRecent = int(items.size());
    for (const std::string& path : recent) {
        // With no slash, find_last_of gives npos and cut + 1 wraps to 0, so the folder is empty
        // and the whole path is the name.
        size_t cut = path.find_last_of('/');
        std::string folder = path.substr(0, cut + 1);
        // A folder longer than 48 characters keeps its last 45 behind "...", so a 60-character
        // folder shows as 48 characters.
        if (folder.size() > 48) folder = "..." + folder.substr(folder.size() - 45);
        menu.emplace_back(path.substr(cut + 1) + "   " + folder, FileExists(path));
    }
    DefaultCursor(p);
    MenuPath chosen = p.dialogs.PopupMenuTree(menu, x, y);
    // Only the top-level index counts; when nothing is chosen, -1 falls to default, where the
    // range check rejects it.
    int choice = chosen.Chosen() ? chosen.Indexes.front() : -1;
    switch (choice) {
        case 0: LoadMixCommand(p); break;
        case 1: SaveMixCommand(p); break;
        case 2: WaveImportCommand(p); break;
        case 3: ExportWaveCommand(p); break;
        case 4: ExportStemsCommand(p); break;
        case 5: KeyLockCommand(p); break;
        default:
            if (choice >= firstRecent && size_t(choice - firstRecent) < recent.size())
                LoadDroppedMix(p, recent[size_t(choice - firstRecent)]);
            break;
    }
}

// Empty when no settings folder is known, and then the setting is neither read nor written.
std::string KeyLockSettingPath(const Program& p) { return p.start.WindowsDir.empty() ? "" : p.start.WindowsDir + "keylock"; }

bool ReadKeyLockSetting(const Program& p) {
    std::string text;
    // The setting counts as on only when the file reads and its text starts with "1", as in the
    // "1\n" written below; a missing file or any other text means off.
    return !KeyLockSettingPath(p).empty() && ReadTextFile(KeyLockSettingPath(p), text) && text.rfind("1", 0) == 0;
}

void KeyLockCommand(Program& p) {
    MixSettings& m = p.mix.Settings;
    m.KeyLock = !m.KeyLock;
    p.engine.SetKeyLock(m.KeyLock);  // in mid-play it cross-fades
    p.arrangement.Modified = true;
    Textanzeige(p, "Mix", m.KeyLock ? "KEY LOCK ON" : "KEY LOCK OFF");
    const std::string path = KeyLockSettingPath(p);
    // The file is written only when a settings path exists; the mix itself is marked modified
    // above either way.
    if (!path.empty()) WriteFileAtomically(path, std::string(m.KeyLock ? "1\n" : "0\n"));
}

void SoundGroupBlinkCommand(Program& p) {
    if (SoundGroupBlink(p)) AktiviereGruppe(p, p.screen.LastGroupButton, false, GroupChoice::Normal);
}

bool SampleEditorPressCommand(Program& p, int button, int shift, int x, int y) {
    // The undo file is saved only when the press was taken and a sample is being edited.
    if (!SampleEditorPress(p, button, shift, x, y)) return false;
    if (EditedSample(p)) SaveUndo(p);
    return true;
}

void SampleEditorVolumeCommand(Program& p, int value) {
    // The EditorUndoSaved flag keeps later slider moves from saving the undo file again.
    if (p.controls.Fx.SE.Aktive && EditedSample(p) && !p.controls.EditorUndoSaved) SaveUndo(p);
    SampleEditorVolume(p, value);
}

void ShowStudioResult(Program& p, int sample, bool showGroup) {
    SetPixelWidths(p);
    RebuildImportOrder(p);
    sorting(p, false);
    // The lists are always rebuilt. The group switch needs showGroup and a sample number from 1 to
    // kSampleSlots - 1, and only groups 1 to 10 map to buttons: group 3 gives G_GROUP1 + 2.
    if (!showGroup || sample < 1 || sample >= kSampleSlots) return;
    int group = p.library.Samples.SoundGroup[size_t(sample)];
    if (group >= 1 && group <= 10) AktiviereGruppe(p, G_GROUP1 + group - 1, true, GroupChoice::Save);
}

void OpenStretchPanel(Program& p) {
    // Opening an open panel does nothing, so repeated calls are harmless. A running fade is
    // finished first, and the main picture is opened beside the panel when it is missing.
    if (IsSceneVisible(p, kSceneStretch)) return;
    BlendFertig(p);
    p.screen.SetState(B_STRETCH, 1);
    SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Follow);
    if (!IsSceneVisible(p, kSceneHaupt)) SzeneAktivieren(p, Scene::Hauptbild, SceneChange::Close);
}

void CloseStretchPanel(Program& p) {
    if (!IsSceneVisible(p, kSceneStretch)) return;
    BlendFertig(p);
    SzeneAktivieren(p, Scene::TimeStretchbild, SceneChange::Close);
}

void DropOnTimeStretchCommand(Program& p, int sample, bool sceneChange) {
    // The panel and the preview follow only when the drop was taken.
    if (!DropOnTimeStretch(p, sample, sceneChange)) return;
    OpenStretchPanel(p);
    StretchPlay(p, StretchStart::Neu);
}

void StartBatchConversion(Program& p) {
    // When nothing was queued, playback keeps running and no panel opens.
    if (!QueueBatchConversion(p)) return;
    AllStop(p, StopKind::Normal);
    BeginBatchConversion(p);
    OpenStretchPanel(p);
}

void StretchQuestionCommand(Program& p) {
    // A true result means the batch was stopped; the last result's group is shown only when a
    // sample was made.
    if (!StretchQuestion(p)) return;
    CloseStretchPanel(p);
    if (p.studios.BatchLastSample > 0) ShowStudioResult(p, p.studios.BatchLastSample, true);
}

void StretchConversionStep(Program& p) {
    const BatchStep step = PollStretchConversion(p);
    // Each converted loop is entered without switching groups. Only at Done does the last result
    // become the marked current sample in its group, and a Result of 0 or less means no sample was
    // made.
    if (step.Step == BatchStep::Converted) {
        if (step.Result > 0) ShowStudioResult(p, step.Result, false);
        BatchStepShown(p, step.Result);
    } else if (step.Step == BatchStep::Done) {
        CloseStretchPanel(p);
        if (step.Result > 0) {
            p.library.Browser.CurrentSample = step.Result;
            p.library.Browser.ShowCurrentMarked = true;
            ShowStudioResult(p, step.Result, true);
        }
        BatchConversionMessage(p);
    }
}

void TimerUpdate(Program& p) {
    // When TimerStepStart declines, neither the conversion step nor TimerStepEnd runs.
    if (!TimerStepStart(p)) return;
    StretchConversionStep(p);
    TimerStepEnd(p);
}

}  // namespace nubo
