// Stretching a loop to the song's tempo: exactly its bars long, its tone where it was, its beats
// where the new tempo puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/time_stretch.h"

namespace nubo {
namespace {

// A 440 Hz tone with a short click on every beat of 120 BPM, two bars (8 beats, 4 s).
std::vector<int16_t> loopAt120() {
    const int64_t frames = 8 * 22050;
    std::vector<int16_t> v(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        double s = 0.3 * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0);
        int64_t inBeat = i % 22050;
        if (inBeat < 64) s += 0.6 * (1.0 - double(inBeat) / 64.0) * ((inBeat & 1) ? 1 : -1);
        v[size_t(i) * 2] = v[size_t(i) * 2 + 1] = int16_t(std::lround(s * 32767));
    }
    return v;
}

// The frequency of a tone, from the phase of its zero crossings over a window (sub-sample
// accurate by linear interpolation).
double toneFrequency(const std::vector<int16_t>& v, int64_t from, int64_t to) {
    double first = -1, last = -1;
    int count = 0;
    for (int64_t i = from; i < to; ++i) {
        double a = v[size_t(i) * 2], b = v[size_t(i + 1) * 2];
        if (a < 0 && b >= 0) {
            double at = double(i) + a / (a - b);
            if (first < 0) first = at;
            else ++count;
            last = at;
        }
    }
    return count > 0 ? 44100.0 * count / (last - first) : 0;
}

TEST(StretchToLength, TwoBarsAt120BecomeTwoBarsAt140) {
    std::vector<int16_t> in = loopAt120();
    int progressCalls = 0;
    std::vector<int16_t> out = StretchToLength(in.data(), int64_t(in.size() / 2), 151200, [&](int) {
        ++progressCalls;
        return true;
    });
    ASSERT_EQ(out.size() * 2, 604800u);  // exactly two bars at 140 BPM
    EXPECT_GT(progressCalls, 2);

    // The tone between the clicks keeps its pitch within 5 cents.
    for (int beat = 1; beat < 7; ++beat) {
        int64_t at = int64_t(std::lround(beat * 18900.0));
        double f = toneFrequency(out, at + 2000, at + 16000);
        EXPECT_NEAR(1200.0 * std::log2(f / 440.0), 0.0, 5.0) << "beat " << beat << ": " << f << " Hz";
    }
    // The clicks come every 428.57 ms (18900 frames) within 5 ms: find each beat's loudest jump.
    std::vector<double> clicks;
    for (int beat = 0; beat < 8; ++beat) {
        int64_t centre = beat * 18900, best = -1;
        int bestJump = 0;
        for (int64_t i = std::max<int64_t>(1, centre - 2000); i < std::min<int64_t>(151199, centre + 2000); ++i) {
            int jump = std::abs(out[size_t(i) * 2] - out[size_t(i - 1) * 2]);
            if (jump > bestJump) bestJump = jump, best = i;
        }
        clicks.push_back(double(best));
    }
    for (size_t k = 1; k < clicks.size(); ++k)
        EXPECT_NEAR((clicks[k] - clicks[k - 1]) / 44.1, 428.57, 5.0) << "between beats " << k - 1 << " and " << k;
}

TEST(StretchToLength, NothingToStretchOrStoppedGivesNothing) {
    std::vector<int16_t> in = loopAt120();
    EXPECT_TRUE(StretchToLength(nullptr, 100, 100).empty());
    EXPECT_TRUE(StretchToLength(in.data(), 0, 100).empty());
    EXPECT_TRUE(StretchToLength(in.data(), 1000, 0).empty());
    EXPECT_TRUE(StretchToLength(in.data(), int64_t(in.size() / 2), 151200, [](int) { return false; }).empty());
}

}  // namespace
}  // namespace nubo
