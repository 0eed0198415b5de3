#pragma once
// New, load, save and export of mixes, and the disk menu: the mix file's commands with what they
// make the arrangement view, the transport and the controls show.
#include <string>
#include <string_view>

#include "program/modes.h"

namespace nubo {

struct Program;

void StartMix(Program& p);                          // at start-up: the start mix
void NewMix(Program& p, NewMixKind kind);
void LoadMixCommand(Program& p);
// A mix dropped on the window: loaded as if chosen in the load dialog, after the unsaved-changes
// question.
void LoadDroppedMix(Program& p, const std::string& path);
void LoadMixFile(Program& p, MixLoad kind);  // loads p.mix.LastDialogPath
void SaveMixCommand(Program& p);
bool SaveMixFile(Program& p, const std::string& path);
void ExportWaveCommand(Program& p);
void ApplyTrackSettings(Program& p);  // track modes and mixer controls from the mix settings
void ShowMixName(Program& p);                       // the mix name, upper case, in the "Mix" field

void NewMixCommand(Program& p);     // Ctrl+N and B_NEW: a new mix, asking first

// Stale temporaries of killed writers, in every folder the program writes to.
void RemoveStaleTemporaryFiles(const Program& p);
// Unsaved work kept when the desktop session ended (RecoveryFile): at start-up the user may bring
// it back, as unsaved changes, or let it go.
void OfferRecovery(Program& p);

}  // namespace nubo
