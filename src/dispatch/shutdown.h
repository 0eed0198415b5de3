#pragma once
// The quit question and the orderly shutdown.
namespace nubo {

struct Program;

void EndeMeldung(Program& p, int button);  // ask whether to quit; button 0 for a key
void Schluss(Program& p);                  // the orderly shutdown
void KillTemps(Program& p);                // delete the engine's and the undo file

}  // namespace nubo
