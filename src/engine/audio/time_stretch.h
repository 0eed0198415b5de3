#pragma once
// Changing a sound's length without changing its pitch, offline, at the best quality the
// stretcher has (Rubber Band's finer engine): the conversion of a loop to the song's tempo.
#include <cstdint>
#include <functional>
#include <vector>

namespace nubo {

// Stretches interleaved 44.1 kHz 16-bit stereo to exactly outFrames frames, so that an n-bar loop
// becomes exactly n bars and loops without a gap. progress (0..100) is called now and then; a
// false return stops the work and gives an empty result.
std::vector<int16_t> StretchToLength(const int16_t* pcm, int64_t frames, int64_t outFrames,
                                     const std::function<bool(int)>& progress = {});

}  // namespace nubo
