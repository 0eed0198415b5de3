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
#include "voice_bench.h"

using namespace nubo;
using bench::kBlock;

namespace {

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
    v.Load(src.data(), bench::kMixLoopFrames, 2, 1);
    std::vector<float> out(size_t(kBlock) * 2);
    int64_t frames = int64_t(secondsOfSound * rate);
    double t0 = bench::CpuSeconds();
    for (int64_t done = 0; done < frames; done += kBlock) {
        std::fill(out.begin(), out.end(), 0.0f);
        v.Render(out.data(), kBlock);
    }
    double took = bench::CpuSeconds() - t0;
    return secondsOfSound / took;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (seconds <= 0) seconds = 60.0;
    std::vector<std::vector<int16_t>> loops;
    for (int t = 0; t < 16; ++t) loops.push_back(bench::MixLoop(t));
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
        double x = bench::RunMix(loops, seconds, tempo);
        std::printf("  mixer, 16 tracks, tempo %d           %8.0fx  (%.2f %%)\n", tempo, x, 100.0 / x);
    }
    return 0;
}
