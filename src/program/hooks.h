#pragma once
// The few calls that go up the layers. A lower folder names here what it needs from above; the
// dispatcher at the top installs the routines (InstallHooks, dispatch/hooks.h) wherever a Program
// is made, so that every folder includes only the folders below it.
#include "program/modes.h"

namespace nubo {

struct Program;

struct Hooks {
    // The transport and pointer aids (playback), for the arrangement and the browser.
    void (*AllStop)(Program&, StopKind kind) = nullptr;
    void (*PlayInit)(Program&, PlayStart start) = nullptr;
    void (*RotPlayRestart)(Program&) = nullptr;
    void (*SofortAus)(Program&, SofortKind kind) = nullptr;
    void (*SetRot)(Program&, int bar) = nullptr;
    void (*FollowPointer)(Program&, int x, int y) = nullptr;
    void (*StartBrowserRepeat)(Program&, int kind) = nullptr;
    // The undo file (mix files), before a drag changes the arrangement.
    void (*SaveUndo)(Program&) = nullptr;
    // The arrangement view, after the browser deleted samples that tracks use.
    void (*RedrawAllTracks)(Program&) = nullptr;
    // The arrangement, when a sample leaves the library: removes its placed copies, gives their count.
    int (*RemovePlacedOf)(Program&, int sampleNo) = nullptr;
    // The sound-group choice (scene activation), when a drag ends over the browser.
    void (*AktiviereGruppe)(Program&, int onr, bool umschalt, GroupChoice choice) = nullptr;
    // Scene activation, for the time-stretch panel opened by a drop, an import or a batch.
    void (*SzeneAktivieren)(Program&, Scene scene, SceneChange change) = nullptr;
    // A studio result entered: the browser's lists rebuilt; with showGroup its sound group shown
    // (GroupChoice::Save: the new sample marked where it stands).
    void (*ResultEntered)(Program&, int sampleNo, bool showGroup) = nullptr;
};

}  // namespace nubo
