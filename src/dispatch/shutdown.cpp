#include "dispatch/shutdown.h"

#include <cstdio>

#include "dispatch/commands.h"
#include "library/archives.h"
#include "library/library_file.h"
#include "dispatch/mix_commands.h"
#include "mixfile/recovery.h"
#include "platform/files.h"
#include "dispatch/pointer_aids.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/window.h"
#include "studios/effects.h"

namespace nubo {

void EndeMeldung(Program& p, int button) {
    AllStop(p, StopKind::Normal);
    // The warning about unsaved changes only when there are some.
    std::string question = p.arrangement.Modified ? p.Text(M_QUIT) + "\r\r" + p.Text(M_QUIT_QUESTION) : p.Text(M_QUIT_QUESTION);
    int answer = p.dialogs.MsgBox(question, p.Text(M_TITLE), MsgButtons::YesNo);
    if (answer == IdYes) {
        Schluss(p);
    } else if (button > 0) {
        FadeOut(p, button);
        p.screen.SetState(button, 0);
    }
}

void Schluss(Program& p) {
    WaitCursor(p);
    if (p.start.EngineReady == 1) {
        Effektstop(p, EffectStop::Immer);
        p.gfx.GFX_SampleClose();
        p.gfx.GFX_VolBarClose();
        p.engine.AStop();
        p.engine.ADSoff();
        CloseArchives(p);
        p.engine.AExit();
        if (p.start.LibraryChanged) WriteLibraryFile(p, p.start.WindowsDir + "l_demo20.inf");
        KillTemps(p);
        p.engine.AEnd();
        p.start.EngineReady = 0;
    }
    StopScrollRepeat(p);
    p.start.ShuttingDown = true;
    p.start.FallbackEngineLoaded = false;  // our engine is built in: nothing to release
    RequestQuit(p);
}

void EndSession(Program& p) {
    // What runs ends as a press of stop ends it: a take becomes its sample, placed in the song
    // (a hyper take in the library), and so belongs to the work kept below.
    if (p.start.EngineReady == 1 && p.start.ActivationComplete) {
        if (HyperRecordingPhase(p) == 1) EndHyperTake(p, true);
        AllStop(p, StopKind::Normal);
    }
    std::string error;
    if (p.arrangement.Modified && !WriteRecovery(p, error)) {
        // Nobody sees the window any more: the terminal or the session's log is all that is left.
        std::fprintf(stderr, "nubo: the unsaved mix could not be kept for the next start: %s\n", error.c_str());
        p.start.ExitStatus = 1;
    }
    Schluss(p);
}

void KillTemps(Program& p) {
    const Startup& s = p.start;
    for (const std::string* name : {&s.EngineTempFile0, &s.EngineTempFile1, &s.EngineTempFile14, &s.EngineTempFile2})
        if (!name->empty() && FileExists(*name)) RemoveFile(*name);
    // The undo file and the clipboard hold the user's arrangement: nothing of it stays behind.
    for (const char* name : {"NBUNDO.TMP", "seltemp"})
        if (!s.TempDir.empty() && FileExists(s.TempDir + name)) RemoveFile(s.TempDir + name);
    RemoveRuntimeFallback();
}

}  // namespace nubo
