#include "dispatch/hooks.h"

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "dispatch/scene_activation.h"
#include "mixfile/undo.h"
#include "playback/pointer_aids.h"
#include "playback/timer.h"
#include "playback/transport.h"
#include "program/program.h"

namespace nubo {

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
}

}  // namespace nubo
