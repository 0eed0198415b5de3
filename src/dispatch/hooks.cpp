/*
 * Hands three routines to Program::hooks so lower folders can stop playback, activate a scene or
 * show a studio result without depending on this folder. ShowStudioResult rebuilds the browser's
 * widths, import order and sorting.
 */
#include "dispatch/hooks.h"

#include "dispatch/scene_activation.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"

namespace nubo {

void ShowStudioResult(Program& p, int sample, bool showGroup) {
    SetPixelWidths(p);
    RebuildImportOrder(p);
    sorting(p, false);
    // Only slot numbers 1 to kSampleSlots-1 are read, and only groups 1 to 10 map onto G_GROUP1
    // onwards: group 3 activates G_GROUP1 + 2.
    if (!showGroup || sample < 1 || sample >= kSampleSlots) return;
    int group = p.library.Samples.SoundGroup[size_t(sample)];
    if (group >= 1 && group <= 10) AktiviereGruppe(p, G_GROUP1 + group - 1, true, GroupChoice::Save);
}

void InstallHooks(Program& p) {
    Hooks& h = p.hooks;
    h.AllStop = &AllStop;
    h.SzeneAktivieren = &SzeneAktivieren;
    h.ResultEntered = &ShowStudioResult;
}

}  // namespace nubo
