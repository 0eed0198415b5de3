#include "engine/audio/pcm.h"

#include "engine/audio/float_env.h"
#include "engine/audio/simd.h"

namespace nubo {

// Adding and taking away 1.5 x 2^23 rounds to the nearest integer (half to even) in the default
// rounding mode, in a form the compiler vectorises, unlike nearbyint without SSE4.1.
NUBO_SIMD_CLONES
void ToPcm16(const float* in, int16_t* out, size_t samples) {
    StandardFloatScope standard;
    const float magic = 12582912.0f;
    for (size_t i = 0; i < samples; ++i) {
        float v = in[i] * 32768.0f;
        v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
        out[i] = int16_t(int32_t((v + magic) - magic));
    }
}

}  // namespace nubo
