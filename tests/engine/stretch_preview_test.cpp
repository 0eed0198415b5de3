// The time-stretch studio in the engine: the studio voice plays a loop at another tempo with its
// pitch kept, the metronome clicks on the target tempo's beats, and a conversion writes exactly
// whole bars. Checked from the sound: click positions, spectra, lengths of files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/mixer.h"
#include "engine_fixture.h"

namespace nubo::test {
namespace {

constexpr int64_t kLoop120 = 8 * 22050;   // two bars at 120 BPM
constexpr int64_t kPass140 = 2 * 75600;   // the same two bars at 140 BPM
constexpr int kRegler120to140 = 14043;    // <120 x 16384 / 140>

// A 440 Hz tone with a loud click at the loop's start only: each pass is marked once.
std::vector<int16_t> markedLoop(int rate = 44100) {
    const int64_t frames = kLoop120 * rate / 44100;
    std::vector<int16_t> v(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        double s = 0.3 * std::sin(2 * M_PI * 440.0 * double(i) / rate);
        if (i < 64) s += 0.6 * (1.0 - double(i) / 64.0) * ((i & 1) ? 1 : -1);
        v[size_t(i) * 2] = v[size_t(i) * 2 + 1] = int16_t(std::lround(s * 32767));
    }
    return v;
}

// The strongest tone between lo and hi Hz: a Hann-windowed spectrum evaluated on a 0.02 Hz grid
// (Goertzel), the peak refined by a parabola through its neighbours.
double peakFrequency(const std::vector<int16_t>& v, int64_t from, int64_t n, double lo, double hi, double rate = 44100) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        x[size_t(i)] = v[size_t(from + i) * 2] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    auto power = [&](double f) {
        double w = 2 * M_PI * f / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
        for (double s : x) {
            double s0 = s + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    const double step = 0.02;
    double best = lo, bestP = -1;
    for (double f = lo; f <= hi; f += 0.5)  // coarse, then fine around the peak
        if (double p = power(f); p > bestP) bestP = p, best = f;
    double centre = best;
    for (double f = centre - 0.6; f <= centre + 0.6; f += step)
        if (double p = power(f); p > bestP) bestP = p, best = f;
    double a = power(best - step), b = bestP, c = power(best + step);
    double d = a - 2 * b + c;
    return d < 0 ? best + step * 0.5 * (a - c) / d : best;
}

// Where a click begins in a window: the first jump between neighbouring samples of at least half
// the window's largest (a stretched click is smeared over a few milliseconds; its loudest jump
// need not be its first).
int64_t loudestJump(const std::vector<int16_t>& v, int64_t from, int64_t to) {
    from = std::max<int64_t>(from, 1);
    to = std::min<int64_t>(to, int64_t(v.size() / 2));
    auto jump = [&](int64_t i) { return std::abs(v[size_t(i) * 2] - v[size_t(i - 1) * 2]); };
    int most = 0;
    for (int64_t i = from; i < to; ++i) most = std::max(most, jump(i));
    for (int64_t i = from; i < to; ++i)
        if (most > 0 && 2 * jump(i) >= most) return i;
    return -1;
}

struct StretchEngine {
    std::string dir = MakeTempDir();
    Engine e;
    // At another output rate the engine renders through an offline device of that rate.
    explicit StretchEngine(int rate = 44100)
        : e(dir, rate == 44100 ? nullptr : std::make_unique<OfflineDevice>(false, rate)) {
        if (rate != 44100) e.AInit();
        Unity(e);
    }
    ~StretchEngine() { RemoveTree(dir); }
    void Play(const std::string& file, int regler, bool loop = true) {
        e.SetVoiceParam(kStretchRegler, regler);
        e.SetVoiceParam(kStretchMode, 1);
        e.SetVoiceParam(kLoopMode, loop ? 1 : 0);
        ASSERT_TRUE(e.RWaveLaden(file, 0, nullptr, 0, 0));
    }
};

TEST(StretchPreview, A120LoopAt140LastsTwoBarsAPassAndKeepsItsPitch) {
    struct Case { StretchStage::Kind kind; int rate; };
    const Case cases[] = {{StretchStage::Kind::Faster, 44100}, {StretchStage::Kind::Finer, 44100},
                          {StretchStage::Kind::Faster, 48000}};
    for (const Case& c : cases) {
        StretchEngine s(c.rate);
        s.e.StretchEngineKind(c.kind);
        ASSERT_TRUE(WriteWave(s.dir + "loop.wav", markedLoop(), 2, 44100));
        s.Play(s.dir + "loop.wav", kRegler120to140);
        // A stretched click may come out one of the stretcher's hops late (R2 with its rate change
        // at 48 kHz smears it over ~7 ms), so each pass is held to 10 ms of its place: a ratio
        // off by a hundredth would miss by 34 ms a pass, and a drift would grow pass by pass.
        const double pass = double(kPass140) * c.rate / 44100.0, tolerance = c.rate * 0.010;
        std::vector<int16_t> out = RenderPcm(s.e, int64_t(4 * pass) + 4000, 512);
        std::string name = std::string(c.kind == StretchStage::Kind::Finer ? "R3" : "R2") + " at " + std::to_string(c.rate);
        // Each pass begins with its click: the first on frame 0, the next every two bars at 140.
        std::vector<int64_t> marks;
        for (int k = 0; k < 4; ++k) marks.push_back(loudestJump(out, int64_t(k * pass) - 3000, int64_t(k * pass) + 3000));
        EXPECT_NEAR(double(marks[0]), 0.0, c.rate * 0.005) << name << ": the stretcher's delay is taken out";
        for (size_t k = 1; k < marks.size(); ++k)
            EXPECT_NEAR(double(marks[k]), double(k) * pass, tolerance) << name << ": pass " << k;
        // Between the clicks the tone stays at 440 Hz within 5 cents.
        for (int k = 0; k < 3; ++k) {
            double f = peakFrequency(out, int64_t(k * pass) + 20000, c.rate, 400, 480, c.rate);
            EXPECT_NEAR(1200.0 * std::log2(f / 440.0), 0.0, 5.0) << name << ": pass " << k << " at " << f << " Hz";
        }
    }
}

// A 140 BPM click loop previewed anywhere on the sliders' range (2x faster to 1.5x slower): every
// click of four passes sounds within 1 ms of its place on the stretched grid, and none is missing,
// at the output rates of common cards.
TEST(StretchPreview, EveryClickKeepsItsBeatAtEveryRatio) {
    struct Case { int regler, rate; };
    const Case cases[] = {{8192, 44100},  {9362, 44100},  {10923, 44100}, {12288, 44100}, {14043, 44100},
                          {16384, 44100}, {19115, 44100}, {21845, 44100}, {24576, 44100}, {8192, 48000},
                          {14043, 48000}, {24576, 48000}};
    for (const Case& c : cases) {
        StretchEngine s(c.rate);
        ASSERT_TRUE(WriteWave(s.dir + "clicks.wav", ClickLoop(), 2, 44100));
        s.Play(s.dir + "clicks.wav", c.regler);
        const double ratio = c.regler / 16384.0, beat = 18900.0 * ratio * c.rate / 44100.0;
        const int beats = 24;  // three passes
        std::vector<int16_t> out = RenderPcm(s.e, int64_t(beats * beat) + int64_t(beat / 2), 512);
        std::vector<int64_t> at = ClickOnsets(out);
        ASSERT_EQ(int(at.size()), beats + 1) << "ratio " << ratio << " at " << c.rate << ": clicks missing or doubled";
        double worst = 0;
        for (int k = 0; k <= beats; ++k) worst = std::max(worst, std::fabs(double(at[size_t(k)]) - k * beat));
        EXPECT_LE(worst * 1000.0 / c.rate, 1.0) << "ratio " << ratio << " at " << c.rate << ": worst click off by "
                                                << worst * 1000.0 / c.rate << " ms";
    }
}

// With the metronome on, the stretched loop keeps with its clicks however long it plays. The
// slider sends <120 x 16384 / 140> = 14043, a ratio 4.6 frames short a pass: held to the tempi it
// stands for, the loop's beat stays on the metronome's after twelve passes.
TEST(StretchPreview, TheLoopStaysWithTheMetronome) {
    StretchEngine s;
    std::vector<int16_t> click(200 * 2, 0);
    click[0] = click[1] = 16384;
    ASSERT_TRUE(WriteWave(s.e.AGetString(EngineFile::Metronome), click, 2, 44100));
    // Two bars at 120 BPM, a click on every beat in the left channel only: left less right is the
    // loop, right alone the metronome.
    std::vector<int16_t> loop(size_t(kLoop120) * 2, 0);
    for (int64_t b = 0; b < 8; ++b)
        for (int64_t k = 0; k < 441; ++k)
            loop[size_t(b * 22050 + k) * 2] = int16_t(19660 * std::exp(-k / 60.0) * std::cos(2 * M_PI * 1000.0 * k / 44100.0));
    ASSERT_TRUE(WriteWave(s.dir + "loop.wav", loop, 2, 44100));
    s.Play(s.dir + "loop.wav", kRegler120to140);
    s.e.SetVoiceParam(kMetroStart, 140);
    const int passes = 12;
    std::vector<int16_t> out = RenderPcm(s.e, passes * kPass140 + 9000, 512);
    std::vector<int16_t> loopOnly(out.size(), 0), metro(out.size(), 0);
    for (size_t i = 0; i < out.size(); i += 2) {
        loopOnly[i] = int16_t(std::clamp(int(out[i]) - int(out[i + 1]), -32768, 32767));
        metro[i] = out[i + 1];
    }
    std::vector<int64_t> clicks = ClickOnsets(loopOnly), beats = ClickOnsets(metro);
    ASSERT_EQ(clicks.size(), size_t(8 * passes + 1));
    ASSERT_EQ(beats.size(), size_t(8 * passes + 1));
    for (size_t k = 8 * (passes - 1); k < clicks.size(); ++k)
        EXPECT_NEAR(double(clicks[k]), double(beats[k]), 44.1) << "beat " << k << " of the last pass";
}

TEST(StretchPreview, TheSoundDoesNotDependOnTheBlockSplitAndARatioChangeActsAtOnce) {
    std::vector<int16_t> reference;
    for (int block : {4096, 1, 37, 512}) {
        StretchEngine s;
        ASSERT_TRUE(WriteWave(s.dir + "loop.wav", markedLoop(), 2, 44100));
        s.Play(s.dir + "loop.wav", 16384);
        std::vector<int16_t> out = RenderPcm(s.e, 60000, block);
        s.e.SetVoiceParam(kStretchRegler, 24576);  // 1.5 times as long: a slower tempo
        std::vector<int16_t> later = RenderPcm(s.e, 200000, block);
        out.insert(out.end(), later.begin(), later.end());
        if (reference.empty()) {
            reference = out;
            // Unchanged, the second pass starts after 176400 frames; 1.5 times slower from frame
            // 60000 on, it starts 116400 x 1.5 frames later: the new ratio acted at once.
            int64_t mark = loudestJump(out, 60000 + 174600 - 5000, 260000);
            EXPECT_NEAR(double(mark), 60000 + 116400 * 1.5, 1500.0);
            // No click where the ratio changed: no jump near it larger than the tone's own.
            EXPECT_LT(std::abs(out[60000 * 2] - out[59999 * 2]), 2000);
            continue;
        }
        ASSERT_EQ(out.size(), reference.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], reference[i]) << "block " << block << ", first difference at frame " << i / 2;
    }
}

TEST(Metronome, ClicksOnTheTargetTempoBeatsToTheFrame) {
    struct Case { int bpm; bool preview; };
    const Case cases[] = {{140, false}, {133, false}, {120, true}, {97, true}};
    for (const Case& c : cases) {
        StretchEngine s;
        // The click: one sample, so its first frame is exact.
        std::vector<int16_t> click(200 * 2, 0);
        click[0] = click[1] = 16384;
        ASSERT_TRUE(WriteWave(s.e.AGetString(EngineFile::Metronome), click, 2, 44100));
        if (c.preview) {  // a silent loop previewed: the beats count from its first frame
            ASSERT_TRUE(WriteWave(s.dir + "quiet.wav", std::vector<int16_t>(kLoop120 * 2, 0), 2, 44100));
            s.Play(s.dir + "quiet.wav", 120 * 16384 / c.bpm);
        }
        s.e.SetVoiceParam(kMetroStart, c.bpm);
        std::vector<int16_t> out = RenderPcm(s.e, 9 * 44100 * 60 / c.bpm, 300);
        std::vector<int64_t> onsets;
        for (int64_t i = 0; i < int64_t(out.size() / 2); ++i)
            if (std::abs(out[size_t(i) * 2]) > 3000 && (i == 0 || std::abs(out[size_t(i - 1) * 2]) <= 3000)) onsets.push_back(i);
        ASSERT_EQ(onsets.size(), 9u) << c.bpm;
        for (int64_t k = 0; k < 9; ++k)
            EXPECT_EQ(onsets[size_t(k)], std::llround(k * 2646000.0 / c.bpm)) << c.bpm << " BPM, beat " << k;
        EXPECT_GT(std::abs(out[0]), std::abs(out[size_t(onsets[1]) * 2])) << "the bar's first beat is accented";
        s.e.SetVoiceParam(kMetroStop, 0);
        std::vector<int16_t> after = RenderPcm(s.e, 2 * 44100 * 60 / c.bpm, 300);
        for (int16_t v : after) ASSERT_LT(std::abs(v), 3000) << "stopped";
    }
}

// While a take records, the metronome clicks the song's beats: beat 0 is the song's first frame,
// whether the clicks were asked for before the song started or while it runs.
TEST(Metronome, FollowsTheSongsBeatsFromItsFirstFrame) {
    std::vector<int16_t> click(200 * 2, 0);
    click[0] = click[1] = 16384;
    struct Case { int bpm; int64_t askedAt; };  // askedAt: song frames before the clicks are asked for; -1 before Start
    for (Case c : {Case{140, -1}, Case{150, -1}, Case{140, 10000}, Case{133, 50000}}) {
        Mixer m;
        m.SetOutputRate(44100);
        auto push = [&](const Command& command) { ASSERT_TRUE(m.Push(command)); };
        push(cmd::VoiceClick{click.data(), 200, 2});
        if (c.askedAt < 0) push(cmd::VoiceMetroSong{c.bpm});
        push(cmd::Start{int64_t(1) << 40, 1});
        const int64_t total = 9 * 44100 * 60 / c.bpm;
        std::vector<float> out(size_t(total) * 2, 0.0f);
        int64_t done = 0;
        auto render = [&](int64_t upTo) {
            while (done < upTo) {
                int n = int(std::min<int64_t>(300, upTo - done));
                m.Render(out.data() + done * 2, n);
                done += n;
            }
        };
        if (c.askedAt >= 0) {
            render(c.askedAt);
            push(cmd::VoiceMetroSong{c.bpm});
        }
        render(total);
        std::vector<int64_t> onsets;
        for (int64_t i = 0; i < total; ++i)
            if (std::fabs(out[size_t(i) * 2]) > 0.1f && (i == 0 || std::fabs(out[size_t(i - 1) * 2]) <= 0.1f)) onsets.push_back(i);
        ASSERT_FALSE(onsets.empty()) << c.bpm;
        const int64_t first = c.askedAt < 0 ? 0 : (c.askedAt * c.bpm + 2646000 - 1) / 2646000;
        for (size_t k = 0; k < onsets.size(); ++k)
            EXPECT_EQ(onsets[k], std::llround(double(first + int64_t(k)) * 2646000.0 / c.bpm))
                << c.bpm << " BPM asked at " << c.askedAt << ", click " << k;
        EXPECT_EQ(int64_t(onsets.size()), 9 - first) << c.bpm;
    }
}

TEST(StretchResult, AConversionWritesExactBarsAndMakesNoSound) {
    struct Case { int channels, rate; };
    for (Case c : {Case{2, 44100}, Case{1, 48000}}) {
        StretchEngine s;
        std::vector<int16_t> loop = markedLoop(c.rate);
        if (c.channels == 1)
            for (size_t i = 0; i < loop.size() / 2; ++i) loop[i] = loop[2 * i];
        loop.resize(loop.size() / 2 * size_t(c.channels));
        ASSERT_TRUE(WriteWave(s.dir + "in.wav", loop, c.channels, c.rate));
        s.e.SetKonvertMode(true);
        s.Play(s.dir + "in.wav", kRegler120to140);
        s.e.SetKonvertMode(false);
        RenderPcm(s.e, 4096, 512);
        EXPECT_FALSE(s.e.VoiceSounding()) << "converting makes no sound";
        s.e.WriteVoiceTo(s.dir + "out.wav");
        int rate = 0;
        std::vector<int16_t> out = ReadWave(s.dir + "out.wav", &rate);
        EXPECT_EQ(rate, 44100);
        ASSERT_EQ(int64_t(out.size()), kPass140 * 2) << c.channels << " channels at " << c.rate;
        double f = peakFrequency(out, 40000, 44100, 400, 480);
        EXPECT_NEAR(1200.0 * std::log2(f / 440.0), 0.0, 5.0) << f << " Hz";
        // Played afterwards (a slider moved in the panel), the silently loaded source sounds.
        ASSERT_TRUE(s.e.RWaveLaden("", 123, nullptr, 0, 0));
        RenderPcm(s.e, 4096, 512);
        EXPECT_TRUE(s.e.VoiceSounding());
    }
}

TEST(StretchResult, ADamagedFileIsNotConvertedButStillPlaysWhatItHas) {
    StretchEngine s;
    std::vector<int16_t> loop = markedLoop();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    const std::string flac = s.dir + "cut.flac";
    SNDFILE* f = sf_open(flac.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    sf_writef_short(f, loop.data(), kLoop120);
    sf_close(f);
    std::filesystem::resize_file(flac, std::filesystem::file_size(flac) / 2);  // cut short in transit
    const int64_t held = s.e.AWaveDauer(flac) / 4;
    EXPECT_GT(held, 0);
    EXPECT_LT(held, kLoop120 * 3 / 4) << "as long as what it holds, not as its header claims";
    s.e.SetKonvertMode(true);
    EXPECT_FALSE(s.e.RWaveLaden(flac, 0, nullptr, 0, 0)) << "a conversion refuses it";
    s.e.WriteVoiceTo(s.dir + "out.wav");
    EXPECT_FALSE(std::filesystem::exists(s.dir + "out.wav")) << "and writes nothing";
    s.e.SetKonvertMode(false);
    EXPECT_TRUE(s.e.RWaveLaden(flac, 0, nullptr, 0, 0)) << "a preview plays the part that is there";
}

}  // namespace
}  // namespace nubo::test
