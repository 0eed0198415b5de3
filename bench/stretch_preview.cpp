// The time-stretch studio's live preview: the studio voice playing a 2-bar loop through Rubber
// Band's real-time mode, R2 (faster) and R3 (finer), at the target tempo's two slider ends and
// in the middle, in 512-frame blocks as the audio callback renders, with the metronome on. Printed
// as x real time and as the share of one core it takes while playing (thread CPU time, so other
// work on a shared machine does not count against it), beside the voice playing unstretched.
// Also the time it takes to make the stretcher (on the UI thread, when the device opens), and
// how well the preview keeps the beat: a 140 BPM click loop at the sliders' ratios, the worst
// click's distance from its grid place, the shortest and longest interval between clicks, and
// the clicks that did not sound.
//
//   bench_stretch_preview [seconds]      (default 30)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/audio/studio_voice.h"
#include "voice_bench.h"

using namespace nubo;

namespace {

using bench::kBlock;
constexpr int64_t kLoopFrames = 8 * 22050;  // two bars at 120 BPM

// Chords and a beat: something for the stretcher's transient and tonal paths alike.
std::vector<int16_t> makeLoop() {
    std::vector<int16_t> v(size_t(kLoopFrames) * 2);
    uint32_t x = 12345;
    for (int64_t i = 0; i < kLoopFrames; ++i) {
        x = x * 1664525u + 1013904223u;
        double t = double(i) / 44100.0, inBeat = double(i % 22050) / 44100.0;
        double s = 0.1 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) + std::sin(2 * M_PI * 329.6 * t));
        s += 0.3 * std::exp(-inBeat * 40) * ((int32_t(x >> 8) % 4096) / 4096.0);
        v[size_t(i) * 2] = int16_t(s * 32767);
        v[size_t(i) * 2 + 1] = int16_t(s * 0.9 * 32767);
    }
    return v;
}

struct Result {
    double realtime, share;
};

Result run(bool stretch, StretchStage::Kind kind, int regler, const std::vector<int16_t>& src,
           const std::vector<int16_t>& click, double seconds) {
    StudioVoice v;
    v.SetRate(44100);
    v.SetStretchKind(kind);
    v.SetClick(click.data(), int64_t(click.size() / 2), 2);
    v.Set(kStretchRegler, regler);
    v.Set(kStretchMode, stretch ? 1 : 0);
    v.Set(kMetroStart, 140);
    v.Load(src.data(), kLoopFrames, 2, 1);
    std::vector<float> out(size_t(kBlock) * 2);
    const int64_t frames = int64_t(seconds * 44100);
    double t0 = bench::CpuSeconds();
    for (int64_t done = 0; done < frames; done += kBlock) {
        std::fill(out.begin(), out.end(), 0.0f);
        v.Render(out.data(), kBlock);
    }
    double took = bench::CpuSeconds() - t0;
    return {seconds / took, 100.0 * took / seconds};
}

// Two bars at 140 BPM with a click on every beat.
std::vector<int16_t> clickLoop() {
    std::vector<int16_t> v(size_t(8 * 18900) * 2, 0);
    for (int b = 0; b < 8; ++b)
        for (int k = 0; k < 441; ++k)
            v[size_t(b * 18900 + k) * 2] = v[size_t(b * 18900 + k) * 2 + 1] =
                int16_t(19660 * std::exp(-k / 60.0) * std::cos(2 * M_PI * 1000.0 * k / 44100.0));
    return v;
}

struct Beat {
    double worstMs;
    int64_t shortest, longest, ideal;
    int missing;
};

// Eight passes of the click loop at a ratio; each click found where it rises above a quarter of
// the loudest after a quiet stretch.
Beat keepsBeat(StretchStage::Kind kind, int regler, const std::vector<int16_t>& loop) {
    StudioVoice v;
    v.SetRate(44100);
    v.SetStretchKind(kind);
    v.Set(kStretchRegler, regler);
    v.Set(kStretchMode, 1);
    v.Load(loop.data(), int64_t(loop.size() / 2), 2, 1);
    const double beat = 18900.0 * regler / 16384.0;
    const int beats = 64;
    std::vector<float> out(size_t(beats * beat + beat / 2) * 2, 0.0f);
    for (size_t done = 0; done < out.size() / 2; done += kBlock)
        v.Render(out.data() + 2 * done, int(std::min<size_t>(kBlock, out.size() / 2 - done)));
    float most = 0;
    for (float x : out) most = std::max(most, std::fabs(x));
    std::vector<int64_t> at;
    int64_t quiet = 4000;
    for (size_t i = 0; i < out.size(); i += 2) {
        bool loud = 4 * std::fabs(out[i]) > most;
        if (loud && quiet >= 4000) at.push_back(int64_t(i / 2));
        quiet = loud ? 0 : quiet + 1;
    }
    Beat b{0, INT64_MAX, 0, std::llround(beat), 0};
    int k = 0;
    for (int64_t a : at) {
        while (k < beats && a > (k + 0.5) * beat) ++k, ++b.missing;  // its place passed without a click
        b.worstMs = std::max(b.worstMs, std::fabs(double(a) - k * beat) * 1000.0 / 44100.0);
        ++k;
    }
    b.missing += std::max(0, beats + 1 - k);
    for (size_t i = 1; i < at.size(); ++i) {
        b.shortest = std::min(b.shortest, at[i] - at[i - 1]);
        b.longest = std::max(b.longest, at[i] - at[i - 1]);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    if (seconds <= 0) seconds = 30.0;
    std::vector<int16_t> loop = makeLoop();
    std::vector<int16_t> click(882 * 2);
    for (size_t i = 0; i < click.size(); ++i) click[i] = int16_t(12000 * std::exp(-double(i) / 200.0));

    std::printf("live stretch preview, 2-bar loop, 512-frame blocks, metronome on, %.0f s each\n", seconds);
    std::printf("%-40s %12s %14s\n", "", "x real time", "% of a core");
    Result plain = run(false, StretchStage::Kind::Faster, 16384, loop, click, seconds);
    std::printf("%-40s %12.1f %14.2f\n", "unstretched voice", plain.realtime, plain.share);
    struct Case { const char* name; int regler; };
    const Case cases[] = {{"120 -> 180 (target right of centre)", 10923},
                          {"120 -> 140", 14043},
                          {"120 -> 80 (target at the left end)", 24576}};
    for (auto kind : {StretchStage::Kind::Faster, StretchStage::Kind::Finer}) {
        const char* engine = kind == StretchStage::Kind::Finer ? "R3" : "R2";
        for (const Case& c : cases) {
            Result r = run(true, kind, c.regler, loop, click, seconds);
            char label[80];
            std::snprintf(label, sizeof label, "%s %s", engine, c.name);
            std::printf("%-40s %12.1f %14.2f\n", label, r.realtime, r.share);
        }
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) {
            StretchStage s;
            s.Configure(48000, kind);
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 5;
        std::printf("%s: making the stretcher at 48 kHz (UI thread) %.1f ms\n", engine, ms);
    }
    std::vector<int16_t> clicks = clickLoop();
    std::printf("\nthe beat kept: 140 BPM click loop, 64 beats, each click against its grid place\n");
    std::printf("%-24s %12s %18s %8s\n", "", "worst ms", "intervals (ideal)", "missing");
    for (auto kind : {StretchStage::Kind::Faster, StretchStage::Kind::Finer})
        for (int regler : {8192, 10923, 14043, 19115, 24576}) {
            Beat b = keepsBeat(kind, regler, clicks);
            char label[48], span[48];
            std::snprintf(label, sizeof label, "%s x%.2f", kind == StretchStage::Kind::Finer ? "R3" : "R2", regler / 16384.0);
            std::snprintf(span, sizeof span, "%lld-%lld (%lld)", (long long)b.shortest, (long long)b.longest,
                          (long long)b.ideal);
            std::printf("%-24s %12.2f %18s %8d\n", label, b.worstMs, span, b.missing);
        }
    return 0;
}
