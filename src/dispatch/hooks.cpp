#include "dispatch/hooks.h"

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "dispatch/scene_activation.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "mixfile/undo.h"
#include "playback/pointer_aids.h"
#include "playback/timer.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"

namespace nubo {

void ShowStudioResult(Program& p, int sample, bool showGroup) {
    SetPixelWidths(p);
    RebuildImportOrder(p);
    sorting(p, false);
    if (!showGroup || sample < 1 || sample >= kSampleSlots) return;
    int group = p.library.Samples.SoundGroup[size_t(sample)];
    if (group >= 1 && group <= 10) AktiviereGruppe(p, G_GROUP1 + group - 1, true, GroupChoice::Save);
}

void InstallHooks(Program& p) {
    Hooks& h = p.hooks;
    h.AllStop = &AllStop;
    h.PlayInit = &PlayInit;
    h.RotPlayRestart = &RotPlayRestart;
    h.SofortAus = &SofortAus;
    h.SetRot = &SetRot;
    h.FollowPointer = &FollowPointer;
    h.StartBrowserRepeat = &StartBrowserRepeat;
    h.SaveUndo = &SaveUndo;
    h.RedrawAllTracks = [](Program& q) {
        AlleSpurenNeu(q);
        ZSpuren(q);
    };
    h.AktiviereGruppe = &AktiviereGruppe;
    h.RemovePlacedOf = &RemoveAllOf;
    h.SzeneAktivieren = &SzeneAktivieren;
    h.ResultEntered = &ShowStudioResult;
}

}  // namespace nubo
