#pragma once
// The studio voice's parameters: what SetVoiceParam sets, by name. The names are the ones the
// old engine library took as text; text that names one (a test's table, a tool) becomes the
// enum here, where it is read.
#include <optional>
#include <string_view>

namespace nubo {

// The effect chain's parameters first; values arrive as 0-32767 with 0 at the slider's top, which
// gives the most of each quantity. LEDs and LoopMode are 0 or 1; Taste is the key 0-25 (12 plays
// the source at its own pitch). The time stretch's are numbered apart: StretchMode 1/0,
// StretchRegler 16384 = unchanged, MetroStart with the tempo to click, MetroStop (which also
// ends the song's clicks, MetroSong).
enum VoiceParam : int {
    kCutOff, kResonance, kOverDrive, kFilterVolume,
    kEchoTime, kFeedBack, kEchoVolume,
    kRobotColor, kRobotVolume,
    kDistortion1, kDistortion2,
    kSampleVolume,
    kFilterLed, kEchoLed, kRoboLed, kDistortionLed, kVolLed,
    kLoopMode, kTaste,
    kVoiceParamCount,
    kStretchMode = 100, kStretchRegler, kMetroStart, kMetroStop,
};

// Ignoring case; none when the name is not one of the effect chain's (or the time stretch's).
std::optional<VoiceParam> VoiceParamByName(std::string_view name);
std::optional<VoiceParam> StretchParamByName(std::string_view name);
const char* VoiceParamName(VoiceParam p);  // "CutOff", "StretchRegler"...; "?" for no parameter

}  // namespace nubo
