#pragma once
// The effects studio and the studio voice.
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void Effektstop(Program& p, std::string_view mode);  // stop the studio voice
void RestoreStudioLoopChoices(Program& p);  // remembered loop choices of effects and time stretch
bool EffectPlaying(const Program& p);  // the studio voice plays
void EffektPlay(Program& p, std::string_view mode);
bool StretchLoaded(const Program& p);  // a time-stretch sample is loaded
void SequencerStepLights(Program& p);
void PrepareMetronome(Program& p);
void PollStretchConversion(Program& p);

}  // namespace nubo
