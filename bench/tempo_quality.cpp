// The tempo converter's quality and speed: sines of a few frequencies, stereo, through the mix's
// tempo stage at tempo 155 (and 120), fed 512 frames at a time as the mixer does. THD+N is what is
// left after fitting the one expected sine (frequency x 155/140) by least squares, relative to the
// sine, over the middle of the output; speed is seconds of input per second of wall time, as
// x real time; and the time to make (create and prime) a converter, which the UI thread pays on
// every tempo change and start.
//
//   bench_tempo_quality [seconds]      (default 60 of input per run)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/tempo_stage.h"
#include "sine_fit.h"

using namespace nubo;

namespace {

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const int64_t frames = int64_t(seconds * 44100);
    std::printf("tempo stage (libsoxr HQ), %.0f s of stereo input per run, 512 frames a call\n", seconds);
    std::printf("  tempo   sine Hz   THD+N dB   x real time   make ms (UI thread: create and prime)\n");
    for (int tempo : {155, 120}) {
        double ratio = 140.0 / tempo;
        for (double hz : {1000.0, 5000.0, 15000.0}) {
            std::vector<float> in(size_t(frames) * 2);
            for (int64_t i = 0; i < frames; ++i)
                in[size_t(i) * 2] = in[size_t(i) * 2 + 1] = float(0.5 * std::sin(2 * M_PI * hz * double(i) / 44100.0));
            auto m0 = std::chrono::steady_clock::now();
            TempoConverter* c = TempoStage::Make(ratio, 1);
            double makeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m0).count();
            auto stage = std::make_unique<TempoStage>();
            stage->Reset(c, ratio);
            std::vector<float> out(size_t(double(frames) * ratio + 8192) * 2);
            int64_t got = 0;
            auto t0 = std::chrono::steady_clock::now();
            for (int64_t i = 0; i < frames; i += TempoStage::kMaxInput) {
                int k = int(std::min<int64_t>(TempoStage::kMaxInput, frames - i));
                stage->Process(in.data() + i * 2, k);
                got += stage->Take(out.data() + got * 2, int(out.size() / 2 - size_t(got)));
            }
            double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // Left channel, middle of the output (away from the start and the unflushed end).
            std::vector<float> left;
            for (int64_t i = got / 10; i < got * 9 / 10; ++i) left.push_back(out[size_t(i) * 2]);
            double w = 2 * M_PI * hz / 44100.0 / ratio;
            std::printf("  %5d   %7.0f   %8.1f   %11.0f   %7.2f\n", tempo, hz, SineResidualDb(left, w), seconds / secs, makeMs);
            TempoStage::Free(c);
        }
    }
    return 0;
}
