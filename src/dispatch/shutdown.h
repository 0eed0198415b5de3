#pragma once
// The quit question and the orderly shutdown.
namespace nubo {

struct Program;

void EndeMeldung(Program& p, int button);  // ask whether to quit; button 0 for a key
void Schluss(Program& p);                  // the orderly shutdown
// The desktop session ends: unsaved work goes to the recovery file, then the orderly shutdown
// without a question. The next start offers to bring the work back (OfferRecovery).
void EndSession(Program& p);
void KillTemps(Program& p);                // delete the engine's files, the undo file and the clipboard

}  // namespace nubo
