#pragma once
// The mix tempo as the engine's pitch value, written once: 315 per beat per minute from 120, so the
// library's own 140 is 6300 and every whole tempo an integer. The program encodes, the engine decodes.
#include <algorithm>

namespace nubo {

constexpr int PitchFromTempo(int tempo) { return 315 * (tempo - 120); }
// The tempo a pitch value plays at, held to the range the resampler accepts.
inline double TempoFromPitch(int pitch) { return std::clamp(120.0 + pitch / 315.0, 20.0, 600.0); }
constexpr int kDefaultPitch = PitchFromTempo(140);

}  // namespace nubo
