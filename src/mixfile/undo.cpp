#include "mixfile/undo.h"

#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "program/program.h"

namespace nubo {

void SaveUndo(Program& p) {
    if (!p.start.TempDir.empty()) WriteMix(p, p.start.TempDir + "NBUNDO.TMP", false);
}

void RestoreUndo(Program& p) {
    std::string path = p.start.TempDir + "NBUNDO.TMP";
    if (p.start.TempDir.empty() || !FileExists(path)) return;
    // The placed samples come back; the mix settings stay as the controls show and the engine plays
    // them, so a later save stores what is heard.
    if (ReadMix(p, path, "", MixReadScope::ArrangementOnly)) p.arrangement.Modified = true;  // unsaved work
}

}  // namespace nubo
