#pragma once
// Shared by the studio-voice benchmarks: the thread's CPU time, and the 16-track mix of dense
// two-bar loops that each of them prints beside its own figures, rendered in the audio callback's
// 512-frame blocks.
#include <time.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/commands.h"
#include "engine/audio/mixer.h"

namespace nubo::bench {

constexpr int kBlock = 512;
constexpr int64_t kMixLoopFrames = 302400 * 2 / 4;  // two bars at 140

// CPU time of this thread: other work on a shared machine does not count against a figure.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Track n's loop: a tone of its own under a little noise, so that nothing is silent.
inline std::vector<int16_t> MixLoop(int n) {
    std::vector<int16_t> v(size_t(kMixLoopFrames) * 2);
    uint32_t x = uint32_t(n + 1) * 2654435761u;
    double f = 110.0 * std::pow(2.0, n / 12.0);
    for (int64_t i = 0; i < kMixLoopFrames; ++i) {
        x = x * 1664525u + 1013904223u;
        double s = 0.2 * std::sin(2 * M_PI * f * double(i) / 44100.0) + 0.03 * ((int32_t(x >> 8) % 4096) / 4096.0);
        v[size_t(i) * 2] = v[size_t(i) * 2 + 1] = int16_t(s * 32767);
    }
    return v;
}

// The 16 tracks played for secondsOfSound at a tempo; x real time.
inline double RunMix(const std::vector<std::vector<int16_t>>& loops, double secondsOfSound, int tempo = 140) {
    Mixer m;
    m.SetOutputRate(44100);
    const int64_t frames = int64_t(secondsOfSound * 44100);
    if (tempo != 140) m.Push(cmd::Pitch{315 * (tempo - 120)});
    for (int t = 0; t < 16; ++t)
        for (int64_t at = 0; at < frames * 2; at += kMixLoopFrames) {
            cmd::Play c;
            c.data = loops[size_t(t)].data();
            c.frames = kMixLoopFrames;
            c.track = t;
            c.start = at;
            c.end = at + kMixLoopFrames;
            while (!m.Push(c)) m.ApplyPending();
        }
    m.Push(cmd::Start{frames * 2, 1});
    std::vector<float> out(size_t(kBlock) * 2);
    double t0 = CpuSeconds();
    for (int64_t done = 0; done < frames; done += kBlock) m.Render(out.data(), kBlock);
    return secondsOfSound / (CpuSeconds() - t0);
}

}  // namespace nubo::bench
