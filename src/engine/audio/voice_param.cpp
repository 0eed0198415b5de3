/*
 * Turns parameter names into the VoiceParam enum and back, ignoring case, with two tables: one
 * indexed from 0 for the effect chain and one offset from kStretchMode for the time stretch.
 */
#include "engine/audio/voice_param.h"

#include <strings.h>

#include <cstring>
#include <iterator>

namespace nubo {

namespace {

// The order must follow the enum from kCutOff to kTaste, since the index is the value.
constexpr const char* kNames[kVoiceParamCount] = {
    "CutOff", "Resonance", "OverDrive", "FilterVolume", "EchoTime", "FeedBack", "EchoVolume",
    "RobotColor", "RobotVolume", "Distortion1", "Distortion2", "SampleVolume",
    "FilterLed", "EchoLed", "RoboLed", "DistortionLed", "VolLed", "LoopMode", "Taste",
};
constexpr const char* kStretchNames[] = {"StretchMode", "StretchRegler", "MetroStart", "MetroStop"};
// Keeps the stretch table in step with the enum range kStretchMode..kMetroStop.
static_assert(kMetroStop - kStretchMode + 1 == std::size(kStretchNames));

// The length check stops a prefix such as "Cut" matching "CutOff". strncasecmp is bounded by the
// size, so name needs no terminator.
bool same(std::string_view name, const char* known) {
    return name.size() == std::strlen(known) && strncasecmp(name.data(), known, name.size()) == 0;
}

}  // namespace

std::optional<VoiceParam> VoiceParamByName(std::string_view name) {
    for (int i = 0; i < kVoiceParamCount; ++i)
        if (same(name, kNames[i])) return VoiceParam(i);
    return std::nullopt;
}

std::optional<VoiceParam> StretchParamByName(std::string_view name) {
    for (int i = 0; i < int(std::size(kStretchNames)); ++i)
        if (same(name, kStretchNames[i])) return VoiceParam(kStretchMode + i);
    return std::nullopt;
}

const char* VoiceParamName(VoiceParam p) {
    if (p >= 0 && p < kVoiceParamCount) return kNames[p];
    if (p >= kStretchMode && p <= kMetroStop) return kStretchNames[p - kStretchMode];
    // Values between the two ranges, such as kVoiceParamCount, end here.
    return "?";
}

}  // namespace nubo
