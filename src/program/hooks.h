#pragma once
// The few calls that go up the layers. A lower folder names here what it needs from above; the
// dispatcher at the top installs the routines (InstallHooks, dispatch/hooks.h) wherever a Program
// is made, so that every folder includes only the folders below it.
#include "program/modes.h"

namespace nubo {

struct Program;

struct Hooks {
    // The transport, before a batch of time-stretch conversions.
    void (*AllStop)(Program&, StopKind kind) = nullptr;
    // Scene activation, for the time-stretch panel opened by a drop, an import or a batch.
    void (*SzeneAktivieren)(Program&, Scene scene, SceneChange change) = nullptr;
    // A studio result entered: the browser's lists rebuilt; with showGroup its sound group shown
    // (GroupChoice::Save: the new sample marked where it stands).
    void (*ResultEntered)(Program&, int sampleNo, bool showGroup) = nullptr;
};

}  // namespace nubo
