#include "engine/audio/pcm.h"

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "engine/audio/float_env.h"
#include "engine/audio/simd.h"

namespace nubo {

// Adding and taking away 1.5 x 2^23 rounds to the nearest integer (half to even) in the default
// rounding mode, in a form that vectorises, unlike nearbyint without SSE4.1.
//
// Eight samples a step in vector registers (the compiler leaves the clamp's comparisons as
// branches). Each step does what the scalar tail does: MAXPS and MINPS with the sample as second
// operand pass a NaN on, as the comparisons do, and the 32-bit result is cut to its low 16 bits
// as int16_t(int32_t) cuts it (a NaN's 0x80000000 becomes 0): the bytes are the scalar loop's.
NUBO_SIMD_CLONES
void ToPcm16(const float* in, int16_t* out, size_t samples) {
    StandardFloatScope standard;
    const float magic = 12582912.0f;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.0f), hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    const __m128 m = _mm_set1_ps(magic);
    auto convert = [&](const float* p) {
        __m128 v = _mm_mul_ps(_mm_loadu_ps(p), scale);
        v = _mm_min_ps(hi, _mm_max_ps(lo, v));
        __m128i n = _mm_cvttps_epi32(_mm_sub_ps(_mm_add_ps(v, m), m));
        return _mm_srai_epi32(_mm_slli_epi32(n, 16), 16);  // the low 16 bits, sign-extended
    };
    for (; i + 8 <= samples; i += 8) {
        __m128i packed = _mm_packs_epi32(convert(in + i), convert(in + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    for (; i < samples; ++i) {
        float v = in[i] * 32768.0f;
        v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
        out[i] = int16_t(int32_t((v + magic) - magic));
    }
}

}  // namespace nubo
