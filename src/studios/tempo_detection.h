#pragma once
// A loop's tempo from its length, as the time-stretch studio detects it.
#include <cstdint>

namespace nubo {

// L in bytes of 44.1 kHz 16-bit stereo: folded into one beat (doubled or halved until it lies
// between 58800 and 117599 bytes, at most 1024 times), then 240 x 44100 / L beats per minute.
// Below 100 bytes, a beat shorter than 58600 bytes, or one of 75401..75799 (140 BPM with some
// slack): 140.
int DetectedTempo(int64_t bytes);

}  // namespace nubo
