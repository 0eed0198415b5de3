#pragma once
// Float output to 16-bit PCM: round to nearest, clamp. The one conversion used by the devices,
// the export and the tests, so all three agree sample for sample.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nubo {

inline void ToPcm16(const float* in, int16_t* out, size_t samples) {
    for (size_t i = 0; i < samples; ++i) {
        float v = std::nearbyint(in[i] * 32768.0f);
        out[i] = int16_t(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
    }
}

}  // namespace nubo
