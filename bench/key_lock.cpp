// Key lock's cost and quality against resampling: a stereo chord of sines (and a single sine for
// the quality figure) through the mix's tempo stage at 155 BPM, fed 512 frames at a time as the
// mixer does, for the resampler, Rubber Band's R2 (faster) and R3 (finer) engines. CPU share is
// the wall time per second of output, as a percentage of one core; the residual is what is left
// after fitting the one expected sine (pitch kept with key lock) by least squares, in dB.
//
//   bench_key_lock [seconds]      (default 20 of input per run)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/audio/tempo_stage.h"
#include "sine_fit.h"

using namespace nubo;

namespace {

// Runs `seconds` of input through a stage of the kind; returns the wall seconds and the output (left).
double run(TempoStage::Kind kind, double ratio, int seconds, bool chord, std::vector<float>* left) {
    TempoConverter* c = TempoStage::Make(ratio, 1, kind, 44100);
    TempoStage stage;
    stage.Reset(c, 1.0);
    std::vector<float> in(size_t(TempoStage::kMaxInput) * 2), out(size_t(TempoStage::kMaxInput) * 4 * 2);
    const double freqs[] = {110.0, 220.0, 330.0, 441.0, 554.4, 880.0, 1320.0, 3520.0};
    const int64_t total = int64_t(seconds) * 44100;
    double wall = 0;
    for (int64_t at = 0; at < total; at += TempoStage::kMaxInput) {
        for (int i = 0; i < TempoStage::kMaxInput; ++i) {
            double t = double(at + i) / 44100.0, v = 0;
            if (chord)
                for (double f : freqs) v += 0.1 * std::sin(2 * M_PI * f * t);
            else
                v = 0.5 * std::sin(2 * M_PI * 441.0 * t);
            in[size_t(i) * 2] = in[size_t(i) * 2 + 1] = float(v);
        }
        auto t0 = std::chrono::steady_clock::now();
        stage.Process(in.data(), TempoStage::kMaxInput);
        int n = 0;
        while ((n = stage.Take(out.data(), int(out.size() / 2))) > 0) {
            if (left)
                for (int i = 0; i < n; ++i) left->push_back(out[size_t(i) * 2]);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    TempoStage::Free(c);
    return wall;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const double ratio = 140.0 / 155.0;
    struct Kind {
        const char* name;
        TempoStage::Kind kind;
        double hz;  // the sine's expected frequency at 155
    } kinds[] = {{"resample", TempoStage::Kind::Resample, 441.0 * 155 / 140},
                 {"R2 faster", TempoStage::Kind::KeyLockFaster, 441.0},
                 {"R3 finer", TempoStage::Kind::KeyLockFiner, 441.0}};
    std::printf("tempo stage at 155 BPM, %d s of stereo input per run\n", seconds);
    std::printf("%-10s %14s %14s %16s\n", "kind", "CPU % (chord)", "x real time", "sine residual dB");
    for (const Kind& k : kinds) {
        double wall = run(k.kind, ratio, seconds, true, nullptr);
        std::vector<float> left;
        run(k.kind, ratio, std::min(seconds, 6), false, &left);
        std::vector<float> mid(left.begin() + long(left.size() / 4), left.begin() + long(left.size() * 3 / 4));
        double outSeconds = seconds * ratio;
        std::printf("%-10s %14.2f %14.1f %16.1f\n", k.name, 100.0 * wall / outSeconds, outSeconds / wall,
                    SineResidualDb(mid, 2 * M_PI * k.hz / 44100.0));
    }
    return 0;
}
