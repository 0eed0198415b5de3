// The hyper generator's sequence played by the studio voice with the hyper scene's effects on
// (filter, echo, distortion, volume: its sliders have no robot), a note on every step across the
// rows so that nearly every note is resampled and cuts the one before; also while its output is
// recorded live (the take writer's thread does the file work, not counted here). Rendered in
// 512-frame blocks as the audio callback does, as x real time and as the share of one core it
// takes while playing, beside the mixer rendering 16 dense tracks. Time is the thread's CPU time.
//
//   bench_sequencer [seconds]      (default 60)
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/studio_voice.h"
#include "engine/audio/take_writer.h"
#include "voice_bench.h"

using namespace nubo;
using bench::kBlock;

namespace {

constexpr int64_t kSoundFrames = 35280;       // 0.8 s, as the hyper sounds last

// A plucked A: harmonics dying away, as a hyper sound.
std::vector<int16_t> makeSound() {
    std::vector<int16_t> v(size_t(kSoundFrames) * 2);
    for (int64_t i = 0; i < kSoundFrames; ++i) {
        double t = double(i) / 44100.0, s = 0;
        for (int h = 1; h <= 6; ++h) s += std::sin(2 * M_PI * 220.0 * h * t) / h;
        v[size_t(i) * 2] = v[size_t(i) * 2 + 1] = int16_t(0.3 * 32767 * s / 2.5 * std::exp(-4 * t));
    }
    return v;
}

// The sequence through the mixer's render pass (the voice alone: no pieces), as the program plays it.
double runSequence(int rate, bool busy, bool effects, bool record, const std::vector<int16_t>& sound,
                   double secondsOfSound) {
    Mixer m;
    m.SetOutputRate(rate);
    TakeWriter take;
    const std::string path = "/tmp/nubo-bench-take-" + std::to_string(::getpid()) + ".wav";
    if (record) {
        if (!take.Start(path, rate)) return 0;
        m.SetVoiceTake(&take);
    }
    auto push = [&](const Command& c) {
        while (!m.Push(c)) m.ApplyPending();
    };
    // Busy: a note on every step, all 18 rows; else the pattern the scene opens with.
    for (int i = 0; i < 64; ++i) push(cmd::VoiceStep{i, busy ? 1 + (i * 5) % 18 : i == 0 ? 13 : 0});
    push(cmd::VoiceStep{StepSequencer::kChainEntry, busy ? 4 : 1});
    if (effects) {
        const int values[][2] = {{kCutOff, 12000}, {kResonance, 8000}, {kOverDrive, 20000}, {kEchoTime, 20000},
                                 {kFeedBack, 8000}, {kDistortion1, 20000}, {kDistortion2, 9000}, {kSampleVolume, 12000}};
        for (auto& v : values) push(cmd::VoiceSet{VoiceParam(v[0]), v[1]});
        for (VoiceParam p : {kFilterLed, kEchoLed, kDistortionLed, kVolLed}) push(cmd::VoiceSet{p, 1});
    }
    push(cmd::VoiceMatrixMode{});
    push(cmd::VoiceLoad{sound.data(), kSoundFrames, 2, 1});
    if (record) push(cmd::VoiceTake{true, 1});
    std::vector<float> out(size_t(kBlock) * 2);
    const int64_t frames = int64_t(secondsOfSound * rate);
    double t0 = bench::CpuSeconds();
    for (int64_t done = 0; done < frames; done += kBlock) m.Render(out.data(), kBlock);
    double took = bench::CpuSeconds() - t0;
    if (record) {
        push(cmd::VoiceTake{false, 1});
        m.Render(out.data(), 1);
        take.Finish();
        ::unlink(path.c_str());
    }
    return secondsOfSound / took;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (seconds <= 0) seconds = 60.0;
    const std::vector<int16_t> sound = makeSound();
    std::printf("%.0f s of sound in %d-frame blocks; x real time (share of one core while playing)\n", seconds, kBlock);
    struct Row { const char* what; int rate; bool busy, fx, record; };
    const Row rows[] = {
        {"default pattern, hyper effects, 44.1 kHz   ", 44100, false, true, false},
        {"every step, all rows, effects off, 44.1 kHz", 44100, true, false, false},
        {"every step, all rows, hyper effects, 44.1  ", 44100, true, true, false},
        {"every step, all rows, hyper effects, 48 kHz", 48000, true, true, false},
        {"the same, recorded live                    ", 48000, true, true, true},
    };
    for (const Row& r : rows) {
        double x = runSequence(r.rate, r.busy, r.fx, r.record, sound, seconds);
        std::printf("  %s  %8.0fx  (%.2f %%)\n", r.what, x, 100.0 / x);
    }
    std::vector<std::vector<int16_t>> loops;
    for (int t = 0; t < 16; ++t) loops.push_back(bench::MixLoop(t));
    double x = bench::RunMix(loops, seconds);
    std::printf("  mixer, 16 tracks, tempo 140                  %8.0fx  (%.2f %%)\n", x, 100.0 / x);
    return 0;
}
