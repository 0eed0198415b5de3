// The studio voice checked from physics: pitch by FFT peak, aliasing, filter attenuation, echo
// arrival and decay, parameter jumps without clicks, seamless loops, block-split independence,
// and the engine routines around it (sources, clock, bad input, the result file).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cmath>
#include <complex>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/audio/studio_voice.h"
#include "engine_fixture.h"

namespace nubo::test {
namespace {

// Every channel of a frame gets the same 16-bit sample, and the phase always advances at 44100 Hz
// whatever rate the voice later plays at. At amp 0.25 the peak is lround(0.25 * 32767) = 8192,
// which reads back as exactly 0.25 of full scale.
std::vector<int16_t> Sine(double hz, int64_t frames, double amp = 0.25, int channels = 2) {
    std::vector<int16_t> v(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i * channels + c)] = int16_t(std::lround(amp * 32767 * std::sin(2 * M_PI * hz * double(i) / 44100.0)));
    return v;
}

// An empty vector gives 0 rather than dividing by zero. The tests divide by 0.25 / sqrt(2), the
// RMS of a sine of amplitude 0.25, so 0 dB means the tone's level is unchanged.
double Rms(const std::vector<float>& x) {
    double s = 0;
    for (float f : x) s += double(f) * f;
    return x.empty() ? 0 : std::sqrt(s / double(x.size()));
}

// Converts an amplitude ratio to decibels: a ratio of 2 gives about +6.02 dB, and a ratio of 0
// gives minus infinity.
double Db(double ratio) { return 20 * std::log10(ratio); }

// A slider value that puts an exponential range lo..hi at f (0 is the top: the most).
int ValueFor(double f, double lo, double hi) {
    // Worked example: f = 500, lo = 30, hi = 18000 gives log(16.67) / log(600) = 2.813 / 6.397 =
    // 0.440, and 32767 * 0.560 rounds to 18357. f = hi gives 0 and f = lo gives 32767.
    return int(std::lround(32767 * (1 - std::log(f / lo) / std::log(hi / lo))));
}

constexpr int kUnityLevel = 16384;  // a level slider in the middle gives 0 dB

void AllOn(StudioVoice& v) {
    // Every parameter numbered from kFilterLed through kVolLed is set to 1, so an effect switch is
    // turned on here only if its number lies in that range.
    for (int p = kFilterLed; p <= kVolLed; ++p) v.Set(p, 1);
}

// Key 12 plays the source at its own pitch. Key 19 is 440 * 2^(7/12) = 659.3 Hz, key 0 is 220 Hz,
// key 24 is 880 Hz and key 25 is 932.3 Hz. Each is checked at several output rates and with every
// block size.
TEST(StudioVoicePitch, KeysPlayAtTheirIntervalsAcrossBlockSizes) {
    struct Case { int key; int rate; };
    const Case cases[] = {{19, 44100}, {19, 48000}, {12, 48000}, {0, 44100}, {24, 44100}, {25, 44100}, {5, 96000}};
    auto src = Sine(440, 44100);  // 440 whole periods: loops seamlessly
    for (const Case& c : cases)
        for (int block : kBlocks) {
            StudioVoice v;
            v.SetRate(c.rate);
            v.Set(kTaste, c.key);
            v.Load(src.data(), 44100, 2, 1);
            auto out = Left(Render(v, 3 * c.rate / 2, block), 2000);
            double want = 440 * std::exp2((c.key - 12) / 12.0);
            // A tolerance of 2 cents is about 0.12 % in frequency.
            double cents = 1200 * std::log2(PeakHz(out, c.rate) / want);
            EXPECT_LT(std::fabs(cents), 2.0) << "key " << c.key << " rate " << c.rate << " block " << block;
        }
}

// Key 19 raises the pitch by a factor of 1.498. That puts 17000 Hz at about 25470 Hz and 20000 Hz
// at about 29970 Hz, both past half the output rate, so they must vanish. 8000 Hz moves to about
// 11990 Hz and 1000 Hz to about 1500 Hz, and both must keep their level within 0.5 dB.
TEST(StudioVoicePitch, AFifthUpLeavesNoAliasAndKeepsTheBand) {
    struct Case { double hz; bool passes; };
    const Case cases[] = {{17000, false}, {20000, false}, {8000, true}, {1000, true}};
    for (const Case& c : cases) {
        auto src = Sine(c.hz, 88200);
        StudioVoice v;
        v.Set(kLoopMode, 0);
        v.Set(kTaste, 19);
        v.Load(src.data(), 88200, 2, 1);
        auto out = Left(Render(v, 44100, 512), 4000, 40000);
        double db = Db(Rms(out) / (0.25 / std::sqrt(2.0)));
        if (c.passes)
            EXPECT_NEAR(db, 0.0, 0.5) << c.hz << " Hz";
        else
            EXPECT_LT(db, -70.0) << c.hz << " Hz a fifth up lies past Nyquist: what remains is alias";
    }
}

// Over two blocks sizes, an odd short one and a long one, a 500 Hz cut-off must leave 2000 Hz (two
// octaves above) at least 20 dB down. Tones at 375 Hz and 125 Hz must stay within 3 dB of their
// input level.
TEST(StudioVoiceFilter, LowCutOffAttenuatesAboveAndPassesBelow) {
    const double cut = 500;
    struct Case { double hz; double lo, hi; };
    const Case cases[] = {{cut * 4, -200, -20}, {cut / 4 * 3, -3, 3}, {cut / 4, -3, 3}};
    for (const Case& c : cases)
        for (int block : {37, 4096}) {
            auto src = Sine(c.hz, 44100);
            StudioVoice v;
            v.Set(kCutOff, ValueFor(cut, 30, 18000));
            v.Set(kResonance, 32767);
            v.Set(kOverDrive, 32767);
            v.Set(kFilterVolume, kUnityLevel);
            v.Set(kFilterLed, 1);
            v.Load(src.data(), 44100, 2, 1);
            auto out = Left(Render(v, 44100, block), 8000);
            double db = Db(Rms(out) / (0.25 / std::sqrt(2.0)));
            EXPECT_GE(db, c.lo) << c.hz << " Hz, block " << block;
            EXPECT_LE(db, c.hi) << c.hz << " Hz, block " << block;
        }
}

// A single click at half scale is followed by silence. Echo volume 0 puts the repeat at full
// level, and feedback 32767 lets the repeat sound once. The loudest frame after the click itself
// must then fall exactly on the echo time.
TEST(StudioVoiceEcho, ArrivesAfterItsTimeToTheFrame) {
    struct Case { int value; int64_t frames; };
    // 66150 frames is 1.5 s at 44100 Hz, and 441 frames is 10 ms.
    const Case cases[] = {{0, 66150}, {32767, 441}};  // the top 1.5 s, the bottom 10 ms
    std::vector<int16_t> click(2000 * 2, 0);
    click[0] = click[1] = 16384;
    for (const Case& c : cases)
        for (int block : kBlocks) {
            StudioVoice v;
            v.Set(kLoopMode, 0);
            v.Set(kEchoLed, 1);
            v.Set(kEchoTime, c.value);
            v.Set(kEchoVolume, 0);
            v.Set(kFeedBack, 32767);
            v.Load(click.data(), 2000, 2, 1);
            auto out = Left(Render(v, 70000, block));
            // The search starts at frame 1, so the click at frame 0 is never picked. The strict
            // comparison keeps the earliest of any equal peaks.
            int64_t at = 1;
            for (int64_t i = 1; i < int64_t(out.size()); ++i)
                if (std::fabs(out[size_t(i)]) > std::fabs(out[size_t(at)])) at = i;
            EXPECT_EQ(at, c.frames) << "value " << c.value << " block " << block;
            // 0.5 is 16384 / 32768: at echo volume 0 the repeat has the click's own level.
            EXPECT_NEAR(out[size_t(at)], 0.5f, 1e-4f);
        }
}

// A 0.2 s noise burst meets the strongest feedback, since feedback value 0 is the maximum here.
// Sixty renders of 44100 frames each give one energy figure per second. The peak must stay below
// 2.0, so the loop never grows.
TEST(StudioVoiceEcho, DiesAwayWithFeedbackAtMaximum) {
    auto burst = Noise(8820, 16000);
    StudioVoice v;
    v.Set(kLoopMode, 0);
    v.Set(kEchoLed, 1);
    v.Set(kEchoTime, 20000);
    v.Set(kEchoVolume, 0);
    v.Set(kFeedBack, 0);
    v.Load(burst.data(), 8820, 2, 1);
    std::vector<double> energy;
    double peak = 0;
    for (int s = 0; s < 60; ++s) {
        auto out = Render(v, 44100, 4096);
        double e = 0;
        for (float f : out) {
            // Stops the test at the first sample that is infinite or NaN, instead of summing it
            // into the energy.
            ASSERT_TRUE(std::isfinite(f));
            e += double(f) * f;
            peak = std::max(peak, double(std::fabs(f)));
        }
        energy.push_back(e);
    }
    EXPECT_LT(peak, 2.0);
    // Starting at second 2 skips the burst and its first repeats. The 1e-12 margin lets two
    // seconds of silence compare equal.
    for (size_t s = 2; s < energy.size(); ++s) EXPECT_LE(energy[s], energy[s - 1] + 1e-12) << "second " << s;
    // By second 10 the energy must be more than 30 dB below the first second's.
    EXPECT_LT(energy[10], energy[0] * 1e-3);
    EXPECT_FALSE(v.Sounding()) << "a sound played once ends when its echoes have died away";
}

// Each effect parameter from kCutOff through kVolLed, plus kTaste, jumps from its lowest value to
// its highest and back. The highest is 1 for a switch, 25 for a key and 32767 for a slider.
TEST(StudioVoiceClicks, AParameterJumpingEndToEndLeavesNoClick) {
    auto src = Sine(110, 44100, 0.3);
    std::vector<int> params;
    for (int p = kCutOff; p <= kVolLed; ++p) params.push_back(p);
    params.push_back(kTaste);
    for (int p : params)
        for (int from : {0, 1}) {
            const int lo = 0;
            int hi = p >= kFilterLed && p <= kVolLed ? 1 : p == kTaste ? 25 : 32767;
            StudioVoice v;
            AllOn(v);
            v.Set(kEchoVolume, 16384);
            v.Set(p, from ? hi : lo);
            v.Load(src.data(), 44100, 2, 1);
            auto before = Left(Render(v, 22050, 512), 11025);
            v.Set(p, from ? lo : hi);
            auto after = Left(Render(v, 22050, 512));
            auto settled = Left(Render(v, 22050, 512), 11025);
            std::vector<float> jump(after.begin(), after.begin() + 4410);
            // Putting the last frame before the jump at the front means the step across the jump
            // itself is measured.
            jump.insert(jump.begin(), before.back());
            // The largest step in the 4410 frames after the jump may exceed the larger of the
            // steady steps before and after by at most 50 %, plus 0.01.
            double bound = 1.5 * std::max(MaxStep(before), MaxStep(settled)) + 0.01;
            EXPECT_LE(MaxStep(jump), bound) << "parameter " << p << (from ? " down" : " up");
        }
}

TEST(StudioVoiceLoop, PlaysAroundTheLoopPointSeamlessly) {
    const int rate = 48000;
    auto src = Sine(441, 44100);  // whole periods: the source itself loops without a seam
    StudioVoice v;
    v.SetRate(rate);
    v.Set(kTaste, 7);
    v.Load(src.data(), 44100, 2, 1);
    auto out = Left(Render(v, rate * 3, 300), 2000);
    // Key 7 is five semitones down: 441 * 2^(-5/12) = 330.4 Hz. At 48000 Hz each output frame
    // moves about 0.688 source frames. Over 3 s that uses about 99,000 frames of the 44,100-frame
    // source, so the loop point is crossed more than once.
    double hz = 441 * std::exp2(-5 / 12.0);
    double w = 2 * M_PI * hz / rate;
    // For A sin(wn) the second difference is at most A(2 - 2cos w), which is about A w^2. Here w =
    // 0.0433, so theory is about 0.00047. A seam or a rough interpolation step would exceed it by
    // more than the 10 % margin.
    double theory = 0.25 * w * w;  // the largest second difference of the sine itself
    double worst = 0;
    for (size_t i = 2; i < out.size(); ++i)
        worst = std::max(worst, double(std::fabs(out[i] - 2 * out[i - 1] + out[i - 2])));
    EXPECT_LT(worst, theory * 1.1 + 1e-5);
}

// Two seconds at 48000 Hz, rendered with each block size, must match the first rendering float for
// float.
TEST(StudioVoiceBlocks, OutputDoesNotDependOnTheBlockSplit) {
    auto src = Noise(30000, 12000, 7);
    std::vector<float> first;
    for (int block : kBlocks) {
        StudioVoice v;
        v.SetRate(48000);
        v.Load(src.data(), 30000, 2, 1);
        AllOn(v);  // after the start: every LED fades in and every value glides
        v.Set(kTaste, 19);
        v.Set(kCutOff, 5000);
        v.Set(kResonance, 3000);
        v.Set(kDistortion1, 8000);
        v.Set(kEchoTime, 25000);
        v.Set(kFeedBack, 4000);
        v.Set(kEchoVolume, 9000);
        auto out = Render(v, 96000, block);
        if (first.empty()) first = out;
        else EXPECT_TRUE(out == first) << "block " << block;
    }
}

TEST(StudioVoiceStop, FadesOutWithinMillisecondsWithoutAClick) {
    auto src = Sine(220, 44100, 0.5);
    for (int block : kBlocks) {
        StudioVoice v;
        v.Load(src.data(), 44100, 2, 1);
        auto before = Left(Render(v, 4410, block));
        v.Stop();
        auto after = Left(Render(v, 4410, block));
        // The fade may not step more than 5 % beyond the sound's own largest step, and from frame
        // 441 (10 ms at 44100 Hz) every sample must be exactly zero.
        EXPECT_LE(MaxStep(after), MaxStep(before) * 1.05) << block;
        for (size_t i = 441; i < after.size(); ++i) ASSERT_EQ(after[i], 0.0f) << "frame " << i << " block " << block;
        EXPECT_FALSE(v.Sounding());
    }
}

// A sound that begins as the fade of the one before ends has not been heard yet: another load
// before its first frame replaces it at once instead of fading it out.
TEST(StudioVoiceStop, ASoundBegunAfterAFadeIsReplacedAtOnceUntilHeard) {
    // Constant levels make each sound recognisable by its value: c's first frame reads -16000 /
    // 32768.
    std::vector<int16_t> a(4000 * 2, 8000), b(4000 * 2, 16000), c(4000 * 2, -16000);
    StudioVoice v;
    v.Load(a.data(), 4000, 2, 1);
    Render(v, 1000, 512);
    v.Stop();
    v.Load(b.data(), 4000, 2, 2);
    const int64_t before = v.StartFrame();
    // Renders one frame at a time, up to 2000 frames, until the start frame moves, which happens
    // when b begins after a's fade.
    for (int i = 0; i < 2000 && v.StartFrame() == before; ++i) Render(v, 1, 1);
    ASSERT_NE(v.StartFrame(), before) << "the second sound began when the fade ended";
    ASSERT_EQ(v.StartFrame(), v.RenderedFrames()) << "its first frame is the next one";
    v.Load(c.data(), 4000, 2, 3);
    auto out = Left(Render(v, 64, 1));
    // A single-frame block shows that the very first frame is c's, with no fade of b in between.
    EXPECT_EQ(out[0], -16000.0f / 32768.0f) << "the third sound's first frame comes at once";
}

// ---- The engine's routines around the voice ----------------------------------------------

TEST(StudioVoiceEngine, PlaysAnArchiveSliceOrAWaveFileBesideTheMix) {
    Archive a;
    auto sound = Noise(20000, 9000, 3);
    int e0 = a.Add(sound);
    a.Map();
    std::string wav = a.dir + "voice.wav";
    ASSERT_TRUE(WriteWave(wav, Inverse(sound), 2, 44100));
    for (int block : kBlocks) {
        Engine e("");
        Unity(e);
        // The mix plays the sound on a track; the voice plays its inverse from the wave file: the
        // two cancel, so the voice is rendered in the same pass, at its own pitch, unchanged.
        ASSERT_TRUE(e.APlay(Piece(a, e0, 3, 0, 20000)));
        e.AStart(20000 * 4);
        ASSERT_TRUE(e.RWaveLaden(wav, 0, nullptr, 0, 0));
        auto out = RenderPcm(e, 20000, block);
        // The sum must be exactly zero in every sample. This holds only if the voice reproduces
        // the file unchanged and in step with the mix's track.
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i << " block " << block;
        // An archive slice alone comes out as it is.
        e.AStop();
        e.RWaveStop();
        RenderPcm(e, 1000, block);
        ASSERT_TRUE(e.RWaveLaden("", 0, &a.file, a.entries[0].offset, a.entries[0].length));
        auto alone = RenderPcm(e, 20000, block);
        // At unity settings the slice comes out sample for sample as stored in the archive.
        EXPECT_TRUE(alone == sound) << "block " << block;
    }
}

TEST(StudioVoiceEngine, MissingOrDamagedSourcesStaySilent) {
    Archive a;
    auto sound = Noise(4000);
    int e0 = a.Add(sound);
    a.Map();
    std::string text = a.dir + "notes.wav";
    WriteFile(text, "this is not a wave file at all");
    Engine e("");
    Unity(e);
    // Each bad source is refused: a restart with nothing loaded, a missing file, a text file, a
    // slice starting 8 bytes into its entry, a slice running past the end of the archive, and a
    // negative offset.
    EXPECT_FALSE(e.RWaveLaden("", 123, nullptr, 0, 0)) << "a restart with nothing loaded";
    EXPECT_FALSE(e.RWaveLaden(a.dir + "missing.wav", 0, nullptr, 0, 0));
    EXPECT_FALSE(e.RWaveLaden(text, 0, nullptr, 0, 0));
    EXPECT_FALSE(e.RWaveLaden("", 0, &a.file, a.entries[size_t(e0)].offset + 8, a.entries[size_t(e0)].length - 8));
    EXPECT_FALSE(e.RWaveLaden("", 0, &a.file, int64_t(a.bytes.size()) - 10, 4000));
    EXPECT_FALSE(e.RWaveLaden("", 0, &a.file, -4, 100));
    auto out = RenderPcm(e, 4096, 512);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    EXPECT_FALSE(e.VoiceSounding());
    // A good source, then a bad one: neither a restart nor a result brings the good one back.
    ASSERT_TRUE(e.RWaveLaden("", 0, &a.file, a.entries[size_t(e0)].offset, a.entries[size_t(e0)].length));
    e.RWaveStop();
    EXPECT_FALSE(e.RWaveLaden(text, 0, nullptr, 0, 0));
    EXPECT_FALSE(e.RWaveLaden("", 123, nullptr, 0, 0));
    // With the good source stopped and every later load refused, no result file is written.
    e.WriteVoiceTo(a.dir + "result.wav");
    EXPECT_FALSE(FileExists(a.dir + "result.wav"));
}

TEST(StudioVoiceEngine, ClockRestartStopAndTheMixStopLeavingTheVoice) {
    Archive a;
    int e0 = a.Add(Noise(44100, 9000));
    a.Map();
    Engine e("");
    ASSERT_TRUE(e.RWaveLaden("", 0, &a.file, a.entries[size_t(e0)].offset, a.entries[size_t(e0)].length));
    RenderPcm(e, 44100, 4096);
    // 44100 frames read as 1000 and 4410 more as 1100, so the voice's clock gains one unit per
    // 44.1 frames.
    EXPECT_EQ(e.AGetTime(EngineClock::Voice), 1000);
    EXPECT_GT(e.ARecPegel(), 0) << "the meters show the voice's level";
    e.AStop();  // the mix's stop: the voice plays on
    RenderPcm(e, 4410, 512);
    EXPECT_TRUE(e.VoiceSounding());
    EXPECT_EQ(e.AGetTime(EngineClock::Voice), 1100);
    // The same restart that failed on an empty voice now succeeds, because a source was loaded.
    ASSERT_TRUE(e.RWaveLaden("", 123, nullptr, 0, 0));
    EXPECT_EQ(e.AGetTime(EngineClock::Voice), 0) << "the old sound's time is not the new start's";
    RenderPcm(e, 4410, 512);
    EXPECT_LT(e.AGetTime(EngineClock::Voice), 100) << "a restart starts the voice's clock again";
    e.RWaveStop();
    RenderPcm(e, 4410, 512);
    EXPECT_FALSE(e.VoiceSounding());
    auto quiet = RenderPcm(e, 512, 512);
    // The 4410 frames after the stop let the voice fall silent, so a following block must be all
    // zeros.
    for (int16_t s : quiet) ASSERT_EQ(s, 0);
}

TEST(StudioVoiceEngine, AResultFileIsTheOfflineRenderAndAFailedOneLeavesNothing) {
    Archive a;
    auto src = Noise(30000, 9000, 5);
    int e0 = a.Add(src);
    a.Map();
    const int settings[][2] = {{kTaste, 17}, {kFilterLed, 1}, {kCutOff, 9000}, {kEchoLed, 1}, {kEchoTime, 26000},
                               {kFeedBack, 9000}, {kDistortionLed, 1}, {kDistortion1, 20000}, {kLoopMode, 1}};
    Engine e("");
    for (auto& s : settings) e.SetVoiceParam(VoiceParam(s[0]), s[1]);
    ASSERT_TRUE(e.RWaveLaden("", 0, &a.file, a.entries[size_t(e0)].offset, a.entries[size_t(e0)].length));
    std::string path = a.dir + "effect001.wav";
    e.WriteVoiceTo(path);
    int rate = 0;
    auto file = ReadWave(path, &rate);
    EXPECT_EQ(rate, 44100);

    StudioVoice v;
    for (auto& s : settings) v.Set(s[0], s[1]);
    v.Load(src.data(), 30000, 2, 1);
    int64_t pass = v.PassFrames();
    // Key 17 plays five semitones up, a factor of 2^(5/12) = 1.3348. A pass is therefore
    // ceil(30000 / 1.3348) = 22475 frames.
    EXPECT_EQ(pass, int64_t(std::ceil(30000 / std::exp2(5 / 12.0))));
    Render(v, pass, 4096);  // the first pass fills the echo: the result loops as the voice did
    auto second = Render(v, pass, 4096);
    std::vector<int16_t> want(second.size());
    // Rounding to 16 bits lets the offline render be compared with the file sample for sample.
    ToPcm16(second.data(), want.data(), second.size());
    EXPECT_TRUE(file == want);

    // A folder that fills up in mid-write (a file size limit works for root too) and a
    // read-only one: no file and no temporary.
    std::string full = a.dir + "full/";
    std::filesystem::create_directory(full);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the soft file-size limit raises SIGXFSZ, which ends the process by default.
    // Ignoring it makes the write fail instead. Limit and handler are both restored before the
    // check, so later steps run normally.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16384;
    ::setrlimit(RLIMIT_FSIZE, &small);
    e.WriteVoiceTo(full + "effect001.wav");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(std::filesystem::is_empty(full));
    // Root passes directory permission checks, so the read-only case runs only for other users.
    // Mode 0500 leaves the owner no write access, and 0700 restores it so the folder can be
    // removed.
    if (::geteuid() != 0) {
        std::string locked = a.dir + "locked/";
        std::filesystem::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        e.WriteVoiceTo(locked + "effect001.wav");
        EXPECT_TRUE(std::filesystem::is_empty(locked));
        ::chmod(locked.c_str(), 0700);
    }
}

// Names that text gives the voice (a table, a tool's argument) become its parameters, in any case;
// a name that is none gives none, and each parameter's name reads back as that parameter.
TEST(StudioVoiceParams, NamesReadBackAndUnknownOnesGiveNone) {
    // Each case gives the name, what VoiceParamByName should return for it, and what
    // StretchParamByName should return. Mixed case still matches. A shortened name matches
    // nothing, and stretch names do not resolve as effect parameters.
    struct Case { const char* name; std::optional<VoiceParam> effect, stretch; };
    const Case cases[] = {
        {"CutOff", kCutOff, std::nullopt},        {"cutoff", kCutOff, std::nullopt},
        {"TASTE", kTaste, std::nullopt},          {"StretchRegler", std::nullopt, kStretchRegler},
        {"metrostop", std::nullopt, kMetroStop},  {"CutOf", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},         {"RecordAn", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VoiceParamByName(c.name), c.effect) << c.name;
        EXPECT_EQ(StretchParamByName(c.name), c.stretch) << c.name;
    }
    // Every effect parameter's name must read back as that same parameter.
    for (int p = 0; p < kVoiceParamCount; ++p) EXPECT_EQ(VoiceParamByName(VoiceParamName(VoiceParam(p))), VoiceParam(p));
    // VoiceParamName also names the four stretch parameters, and those names must resolve through
    // StretchParamByName.
    for (VoiceParam p : {kStretchMode, kStretchRegler, kMetroStart, kMetroStop})
        EXPECT_EQ(StretchParamByName(VoiceParamName(p)), p);
}

}  // namespace
}  // namespace nubo::test
