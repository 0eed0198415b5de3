#pragma once
// The output limiter: a stereo-linked peak limiter with instant attack and a smooth release.
// Below the threshold it multiplies by exactly 1, so quiet material passes bit for bit; above it
// the gain drops just enough that no sample exceeds the threshold, then recovers over ~80 ms.
// It works sample by sample, so its output does not depend on how a stream is split into blocks.
// Its state is the peak envelope and the pre-computed release factor; nothing allocates.
#include <cmath>

namespace nubo {

class Limiter {
public:
    static constexpr float kThreshold = 0.944f;  // -0.5 dBFS

    void SetRate(int rate) { release_ = std::exp(-1.0f / (0.08f * float(rate))); }
    void Reset() { env_ = 0.0f; }

    // In place, interleaved stereo; peak = the block's highest magnitude.
    void Process(float* lr, int frames, float peak) {
        // While the envelope is below the threshold its exact value never reaches the output
        // (the next loud sample replaces it), so a block that stays below passes untouched.
        if (env_ <= kThreshold && peak <= kThreshold) return;
        float env = env_;
        for (int i = 0; i < frames; ++i) {
            float l = lr[2 * i], r = lr[2 * i + 1];
            float al = std::fabs(l), ar = std::fabs(r);
            float p = al > ar ? al : ar;
            env *= release_;
            if (env < 1e-6f) env = 0.0f;  // no denormals while silent
            if (p > env) env = p;
            if (env > kThreshold) {
                float g = kThreshold / env;
                lr[2 * i] = l * g;
                lr[2 * i + 1] = r * g;
            }
        }
        env_ = env;
    }

private:
    float env_ = 0.0f;
    float release_ = 0.9997f;
};

}  // namespace nubo
