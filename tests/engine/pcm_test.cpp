// Float to 16-bit, as every export, take and golden render writes it: the vector steps give the
// bytes of the one-sample rule for every value, every start and every tail length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/audio/pcm.h"

namespace nubo {
namespace {

// The rule, one sample at a time: scale, clamp, round half to even, keep the low 16 bits.
int16_t oneSample(float x) {
    const float magic = 12582912.0f;
    float v = x * 32768.0f;
    v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
    return int16_t(int32_t((v + magic) - magic));
}

TEST(ToPcm16, EveryValueStartAndTailGivesTheOneSampleRulesBytes) {
    std::vector<float> in = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.99997f, -0.99998f,
                             0.5f / 32768, 1.5f / 32768, 2.5f / 32768, -0.5f / 32768, -2.5f / 32768,
                             32767.5f / 32768, -32768.5f / 32768, std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::denorm_min(), 1e30f, -1e30f};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> wide(-1.2f, 1.2f);
    for (int i = 0; i < 4000; ++i) in.push_back(i % 4 ? wide(rng) : float(int(rng() % 65600) - 32800) / 32768.0f);
    for (int i = 0; i < 200; ++i) {  // any bit pattern, NaNs of every kind among them
        uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, 4);
        in.push_back(f);
    }
    for (size_t start : {0, 1, 3, 7}) {
        for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(17), in.size() - start}) {
            std::vector<int16_t> out(count + 1, 0x5A5A);
            ToPcm16(in.data() + start, out.data(), count);
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(out[i], oneSample(in[start + i])) << "value " << in[start + i] << " at " << start + i;
            EXPECT_EQ(out[count], 0x5A5A) << "written past the end";
        }
    }
}

}  // namespace
}  // namespace nubo
