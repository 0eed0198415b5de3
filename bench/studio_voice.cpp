// The studio voice with every effect on (filter, distortion, robot, echo, volume), rendered in
// 512-frame blocks as the audio callback does, as x real time and as the share of one core it
// takes while playing; beside the mixer rendering 16 dense tracks in the same blocks. Time is the
// thread's CPU time, so that other work on a shared machine does not count against it.
//
//   bench_studio_voice [seconds]      (default 60)
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/studio_voice.h"

using namespace nubo;

namespace {

constexpr int kBlock = 512;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
constexpr int64_t kLoopFrames = 302400 * 2 / 4;  // two bars

std::vector<int16_t> makeLoop(int n) {
    std::vector<int16_t> v(size_t(kLoopFrames) * 2);
    uint32_t x = uint32_t(n + 1) * 2654435761u;
    double f = 110.0 * std::pow(2.0, n / 12.0);
    for (int64_t i = 0; i < kLoopFrames; ++i) {
        x = x * 1664525u + 1013904223u;
        double s = 0.2 * std::sin(2 * M_PI * f * double(i) / 44100.0) + 0.03 * ((int32_t(x >> 8) % 4096) / 4096.0);
        v[size_t(i) * 2] = v[size_t(i) * 2 + 1] = int16_t(s * 32767);
    }
    return v;
}

double run(int rate, int key, bool effects, const std::vector<int16_t>& src, double secondsOfSound) {
    StudioVoice v;
    v.SetRate(rate);
    v.Set(kTaste, key);
    if (effects)
        for (int p = kFilterLed; p <= kVolLed; ++p) v.Set(p, 1);
    v.Set(kCutOff, 12000);
    v.Set(kResonance, 8000);
    v.Set(kDistortion1, 20000);
    v.Set(kEchoTime, 20000);
    v.Set(kFeedBack, 8000);
    v.Load(src.data(), kLoopFrames, 2, 1);
    std::vector<float> out(size_t(kBlock) * 2);
    int64_t frames = int64_t(secondsOfSound * rate);
    double t0 = cpuSeconds();
    for (int64_t done = 0; done < frames; done += kBlock) {
        std::fill(out.begin(), out.end(), 0.0f);
        v.Render(out.data(), kBlock);
    }
    double took = cpuSeconds() - t0;
    return secondsOfSound / took;
}

double runMix(int tempo, const std::vector<std::vector<int16_t>>& loops, double secondsOfSound) {
    Mixer m;
    m.SetOutputRate(44100);
    const int64_t frames = int64_t(secondsOfSound * 44100);
    if (tempo != 140) {
        Command c;
        c.kind = Command::Pitch;
        c.value = 315 * (tempo - 120);
        m.Push(c);
    }
    for (int t = 0; t < 16; ++t)
        for (int64_t at = 0; at < frames * 2; at += kLoopFrames) {
            Command c;
            c.data = loops[size_t(t)].data();
            c.frames = kLoopFrames;
            c.track = int16_t(t);
            c.start = at;
            c.end = at + kLoopFrames;
            while (!m.Push(c)) m.ApplyPending();
        }
    Command s;
    s.kind = Command::Start;
    s.start = frames * 2;
    s.value = 1;
    m.Push(s);
    std::vector<float> out(size_t(kBlock) * 2);
    double t0 = cpuSeconds();
    for (int64_t done = 0; done < frames; done += kBlock) m.Render(out.data(), kBlock);
    double took = cpuSeconds() - t0;
    return secondsOfSound / took;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (seconds <= 0) seconds = 60.0;
    std::vector<std::vector<int16_t>> loops;
    for (int t = 0; t < 16; ++t) loops.push_back(makeLoop(t));
    std::printf("%.0f s of sound in %d-frame blocks; x real time (share of one core while playing)\n", seconds, kBlock);
    struct Row { const char* what; int rate, key; bool fx; };
    const Row rows[] = {
        {"voice, key 12, effects off, 44.1 kHz", 44100, 12, false},
        {"voice, key 12, all effects, 44.1 kHz", 44100, 12, true},
        {"voice, key 19, all effects, 44.1 kHz", 44100, 19, true},
        {"voice, key 19, all effects, 48 kHz  ", 48000, 19, true},
        {"voice, key 25, all effects, 48 kHz  ", 48000, 25, true},
    };
    for (const Row& r : rows) {
        double x = run(r.rate, r.key, r.fx, loops[0], seconds);
        std::printf("  %s  %8.0fx  (%.2f %%)\n", r.what, x, 100.0 / x);
    }
    for (int tempo : {140, 155}) {
        double x = runMix(tempo, loops, seconds);
        std::printf("  mixer, 16 tracks, tempo %d           %8.0fx  (%.2f %%)\n", tempo, x, 100.0 / x);
    }
    return 0;
}
