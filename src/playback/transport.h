#pragma once
// Transport: playing the arrangement through the engine.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void PlayUpdate(Program& p, int phase);
void AllStop(Program& p, std::string_view mode);  // stop playback, studio voice, recording

void PreviewSample(Program& p);   // play the browser's selected sample alone
void RotPlayRestart(Program& p);  // restart playback at the red bar
bool TransportBusy(Program& p);   // metronome, studio voice, recording or a pending restart running

}  // namespace nubo
