// Loop conversion to the song's tempo: a 2-bar loop at 120 BPM (4 s of tone and beat clicks)
// stretched to 2 bars at 140 BPM with the finer engine offline, as x real time of the input.
//   build/bench/bench_time_stretch
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio/time_stretch.h"

using namespace nubo;

int main() {
    const int64_t frames = 8 * 22050;
    std::vector<int16_t> in(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        double s = 0.3 * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0) +
                   0.2 * std::sin(2 * M_PI * 110.0 * double(i) / 44100.0);
        if (i % 22050 < 64) s += 0.5 * (1.0 - double(i % 22050) / 64.0);
        in[size_t(i) * 2] = int16_t(std::lround(s * 32767));
        in[size_t(i) * 2 + 1] = int16_t(std::lround(s * 0.8 * 32767));
    }
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<int16_t> out = StretchToLength(in.data(), frames, 151200);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (out.size() != 151200 * 2) return 1;
        best = std::min(best, s);
    }
    std::printf("%-52s %7.3f s  %6.1f x real time (aim: under 0.5 s)\n",
                "2-bar loop 120 -> 140 BPM, finer engine, offline", best, 4.0 / best);
    return 0;
}
