// The hyper generator in the engine: its prepared sound (RWavToTemp), the step sequencer the
// studio voice plays it with, and the live recording of the voice's output. Checked from the
// sound: onsets counted in rendered frames, pitches by FFT, cuts by their largest sample step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <complex>
#include <filesystem>
#include <vector>

#include "engine/audio/studio_voice.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "support/wait.h"

namespace nubo::test {
namespace {

std::vector<int16_t> Sine(double hz, int64_t frames, double amp = 0.25, int channels = 2, int rate = 44100) {
    std::vector<int16_t> v(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i * channels + c)] = int16_t(std::lround(amp * 32767 * std::sin(2 * M_PI * hz * double(i) / rate)));
    return v;
}

// A cut-off slider value for 300 Hz (its range runs 30 Hz to 18 kHz, 0 at the top).
int ValueFor300Hz() { return int(std::lround(32767 * (1 - std::log(300.0 / 30) / std::log(18000.0 / 30)))); }

// ---- The prepared sound --------------------------------------------------------------------

TEST(PreparedSound, AWaveOfAnyRateOrAnArchiveSliceBecomes44kStereo) {
    Archive a;
    auto sound = Noise(5000, 9000, 2);
    a.Add(sound);
    int e1 = a.Add(Sine(441, 4800, 0.25, 1, 48000), 1, 48000);
    a.Map();
    std::string mono48 = a.dir + "mono48.wav";
    ASSERT_TRUE(WriteWave(mono48, Sine(441, 48000, 0.25, 1, 48000), 1, 48000));
    std::string temp = a.dir + "nbeng14.tmp";
    Engine e("");

    ASSERT_TRUE(e.RWavToTemp("ignored", temp, 0, &a.file, a.entries[0].offset, a.entries[0].length, 0));
    int rate = 0;
    EXPECT_TRUE(ReadWave(temp, &rate) == sound) << "a slice already in the format comes out unchanged";
    EXPECT_EQ(rate, 44100);

    struct Case { std::string source; const MappedFile* archive; int entry; int64_t frames; };
    const Case cases[] = {{mono48, nullptr, 0, 44100}, {"x", &a.file, e1, 4410}};
    for (const Case& c : cases) {
        int64_t off = c.archive ? a.entries[size_t(c.entry)].offset : 0;
        int64_t len = c.archive ? a.entries[size_t(c.entry)].length : 0;
        ASSERT_TRUE(e.RWavToTemp(c.source, temp, 0, c.archive, off, len, 0)) << c.source;
        auto pcm = ReadWave(temp, &rate);
        EXPECT_EQ(rate, 44100);
        ASSERT_EQ(int64_t(pcm.size()), c.frames * 2) << c.source;
        // Stereo from mono: both channels alike, and the sine still at its amplitude.
        int peak = 0;
        for (size_t i = 0; i < pcm.size(); i += 2) {
            ASSERT_EQ(pcm[i], pcm[i + 1]);
            peak = std::max(peak, std::abs(int(pcm[i])));
        }
        EXPECT_NEAR(peak, 0.25 * 32767, 200) << c.source;
    }
}

TEST(PreparedSound, ABadSourceLeavesNoFileNotEvenTheOneBefore) {
    Archive a;
    int e0 = a.Add(Noise(3000));
    a.Map();
    std::string good = a.dir + "good.wav", text = a.dir + "notes.wav", temp = a.dir + "nbeng14.tmp";
    ASSERT_TRUE(WriteWave(good, Noise(3000, 9000, 4), 2, 44100));
    WriteFile(text, "RIFF but not really a wave file");
    const auto& en = a.entries[size_t(e0)];
    struct Case { const char* what; std::string source; const MappedFile* archive; int64_t offset, length; };
    const Case cases[] = {
        {"missing file", a.dir + "missing.wav", nullptr, 0, 0},
        {"damaged file", text, nullptr, 0, 0},
        {"slice past the archive", "", &a.file, int64_t(a.bytes.size()) - 10, 4000},
        {"slice off its header", "", &a.file, en.offset + 8, en.length - 8},
        {"negative offset", "", &a.file, -4, 100},
        {"no folder for the temp", good, nullptr, 0, 0},
    };
    Engine e("");
    for (const Case& c : cases) {
        std::string target = std::string(c.what) == "no folder for the temp" ? a.dir + "none/nbeng14.tmp" : temp;
        ASSERT_TRUE(e.RWavToTemp(good, temp, 0, nullptr, 0, 0, 0));
        EXPECT_FALSE(e.RWavToTemp(c.source, target, 0, c.archive, c.offset, c.length, 0)) << c.what;
        EXPECT_FALSE(FileExists(target)) << c.what << ": the sound before must not play in its place";
        // What the voice is then asked to load is nothing, and the sequence stays silent.
        EXPECT_EQ(e.RWaveLaden(target, 0, nullptr, 0, 0), false) << c.what;
    }
}

TEST(PreparedSound, TheSameTempRewrittenLoadsTheNewSoundEvenAtTheSameLength) {
    Archive a;
    std::string one = a.dir + "one.wav", two = a.dir + "two.wav", temp = a.dir + "nbeng14.tmp";
    auto first = Noise(4000, 9000, 1), second = Noise(4000, 9000, 2);
    ASSERT_TRUE(WriteWave(one, first, 2, 44100));
    ASSERT_TRUE(WriteWave(two, second, 2, 44100));
    Engine e("");
    Unity(e);
    for (int round = 0; round < 3; ++round) {
        const auto& want = round % 2 ? second : first;
        ASSERT_TRUE(e.RWavToTemp(round % 2 ? two : one, temp, 0, nullptr, 0, 0, 0));
        ASSERT_TRUE(e.RWaveLaden(temp, 0, nullptr, 0, 0));
        auto out = RenderPcm(e, 4600, 512);
        // The voice plays the new sound through to its end: its last frames are the new file's.
        bool found = std::search(out.begin(), out.end(), want.end() - 1000 * 2, want.end()) != out.end();
        EXPECT_TRUE(found) << "round " << round << ": the sound written before played instead";
        e.RWaveStop();
        RenderPcm(e, 2000, 512);
    }
}

// ---- The sequencer in the voice -------------------------------------------------------------

// Where step n must begin: n x 2362.5 frames at 44.1 kHz, at the rate, halves to the even frame.
int64_t Expected(int64_t n, int rate) { return int64_t(std::nearbyint(double(n) * 2362.5 * rate / 44100.0)); }

// A short hit: 64 frames at half scale, then silence. Between two steps nothing else sounds, so
// each note begins at the first non-zero frame after a silent stretch.
std::vector<int16_t> Hit(int64_t frames = 200) {
    std::vector<int16_t> v(size_t(frames) * 2, 0);
    for (size_t i = 0; i < 128; ++i) v[i] = 16384;
    return v;
}

std::vector<int64_t> Onsets(const std::vector<float>& left) {
    std::vector<int64_t> at;
    int64_t quiet = 1000;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) > 1e-3f && quiet >= 1000) at.push_back(int64_t(i));
        quiet = left[i] == 0.0f ? quiet + 1 : 0;
    }
    return at;
}

// The voice set up as the hyper generator sets it up: table, chain, scale, matrix mode, sound.
void Sequence(StudioVoice& v, const std::vector<int>& steps, int chain, const int16_t* sound, int64_t frames,
              bool chromatic = false) {
    for (int i = 0; i < StepSequencer::kSteps; ++i) v.SetStep(i, i < int(steps.size()) ? steps[size_t(i)] : 0);
    v.SetStep(StepSequencer::kChainEntry, chain);
    v.SetStep(StepSequencer::kScaleEntry, chromatic ? 1 : 0);
    v.MatrixMode();
    v.Load(sound, frames, 2, 1);
}

TEST(SequencerTiming, EveryStepBeginsOnItsExactFrameOverAHundredCyclesAtAnyRateAndBlockSplit) {
    auto hit = Hit();
    std::vector<int> steps(32);
    for (int i = 0; i < 32; ++i) steps[size_t(i)] = 13 + (i % 3);  // own pitch and two rows lower
    const int64_t cycles = 100, n = cycles * 32;
    for (int rate : {44100, 48000})
        for (int block : {37, 1021}) {
            StudioVoice v;
            v.SetRate(rate);
            Sequence(v, steps, 2, hit.data(), 200);
            auto at = Onsets(Left(Render(v, Expected(n, rate) + 100, block)));
            ASSERT_EQ(int64_t(at.size()), n + 1) << "rate " << rate << " block " << block;
            for (int64_t k = 0; k <= n; ++k)
                ASSERT_EQ(at[size_t(k)], Expected(k, rate)) << "step " << k << " rate " << rate << " block " << block;
            EXPECT_EQ(v.ClockFrames(), Expected(n, rate) + 100);
        }
}

TEST(SequencerPitch, RowsPlayTheMinorScaleOrSemitonesFromTheSoundsOwnPitch) {
    struct Case { int value; bool chromatic; int semitones; };
    const Case cases[] = {
        {13, false, 0},   {12, false, 2},  {14, false, -2}, {11, false, 3}, {10, false, 5},  {6, false, 12},
        {1, false, 20},   {18, false, -9}, {15, false, -4}, {12, true, 1},  {14, true, -1}, {1, true, 12},
        {18, true, -5},
    };
    auto a = Sine(440, 44100, 0.25);  // an A, as the library's hyper sounds are tuned
    for (int rate : {44100, 48000})
        for (const Case& c : cases) {
            StudioVoice v;
            v.SetRate(rate);
            Sequence(v, {c.value}, 1, a.data(), 44100, c.chromatic);
            auto out = Left(Render(v, 2000 + 16384, 512), 2000);  // within the first step's note
            double want = 440 * std::exp2(c.semitones / 12.0);
            double cents = 1200 * std::log2(PeakHz(out, rate) / want);
            EXPECT_LT(std::fabs(cents), 3.0) << "value " << c.value << (c.chromatic ? " semitones" : " minor") << " rate "
                                             << rate;
        }
}

TEST(SequencerTable, ANewTableCountsFromTheNextStepWithoutAGapOrARestart) {
    auto sound = Noise(1500, 12000, 9);
    std::vector<int> before(32, 13), after(32, 10);
    for (int i = 0; i < 32; i += 4) before[size_t(i)] = 0;  // rests: the note before rings on
    struct Case { const char* what; int64_t changeInStep; int chainBefore, chainAfter; bool tableChanges; };
    const Case cases[] = {
        {"new rows", 5, 1, 1, true},
        {"chain 2 to 1 in the second pattern", 20, 2, 1, false},
        {"chain 1 to 2 and new rows", 13, 1, 2, true},
    };
    for (const Case& c : cases)
        for (int block : {37, 4096}) {
            const int rate = 48000;
            const int64_t change = Expected(c.changeInStep, rate) + 700;  // in mid-step
            const int64_t next = Expected(c.changeInStep + 1, rate);
            const int64_t total = Expected(c.changeInStep + 40, rate);
            // The sequence with the change in mid-play.
            StudioVoice v;
            v.SetRate(rate);
            Sequence(v, before, c.chainBefore, sound.data(), 1500);
            auto head = Render(v, change, block);
            for (int i = 0; i < 32; ++i)
                if (c.tableChanges) v.SetStep(i, after[size_t(i)]);
            v.SetStep(StepSequencer::kChainEntry, c.chainAfter);
            auto tail = Render(v, total - change, block);
            head.insert(head.end(), tail.begin(), tail.end());
            // The old table, played on: the same sound up to the next step.
            StudioVoice old;
            old.SetRate(rate);
            Sequence(old, before, c.chainBefore, sound.data(), 1500);
            auto kept = Render(old, total, block);
            // The new table from the start: the same sound from the next step on.
            StudioVoice fresh;
            fresh.SetRate(rate);
            Sequence(fresh, c.tableChanges ? after : before, c.chainAfter, sound.data(), 1500);
            auto now = Render(fresh, total, block);
            for (int64_t i = 0; i < next * 2; ++i)
                ASSERT_EQ(head[size_t(i)], kept[size_t(i)]) << c.what << ": changed before the next step, frame " << i / 2;
            // The note that rang into the next step is cut there; from its fade on only the new table plays.
            for (int64_t i = (next + 200) * 2; i < total * 2; ++i)
                ASSERT_EQ(head[size_t(i)], now[size_t(i)]) << c.what << ": not the new table on its grid, frame " << i / 2;
            EXPECT_EQ(v.ClockFrames(), total) << c.what << ": the clock went on";
        }
}

TEST(SequencerCut, ANewNoteFadesTheOneBeforeWithoutAClickAndARestLetsItRing) {
    auto tone = Sine(220, 88200, 0.5);
    const double own = 0.5 * 2 * M_PI * 220 / 44100;  // the largest step of the tone itself
    std::vector<int> cuts(32), ringing(32, 0);
    for (int i = 0; i < 32; ++i) cuts[size_t(i)] = i % 2 ? 13 : 14;
    ringing[0] = 13;
    for (int block : {1, 37, 4096}) {
        StudioVoice v;
        Sequence(v, cuts, 2, tone.data(), 88200);
        auto out = Left(Render(v, Expected(64, 44100), block));
        EXPECT_LT(MaxStep(out), own * 1.6) << "block " << block << ": a cut clicked";
        // Each cut is over within a few milliseconds: then only the new note sounds.
        StudioVoice alone;
        Sequence(alone, {13}, 1, tone.data(), 88200);
        auto single = Left(Render(alone, 4000, block));
        const int64_t s = Expected(1, 44100);
        for (int64_t i = 200; i < 1500; ++i) ASSERT_EQ(out[size_t(s + i)], single[size_t(i)]) << "frame " << s + i;

        StudioVoice r;
        Sequence(r, ringing, 1, tone.data(), 88200);
        auto rang = Left(Render(r, Expected(16, 44100) + 4000, block));
        // Through the rests the note goes on as the tone itself, to the next note.
        for (int64_t i = 0; i < Expected(16, 44100); i += 97)
            ASSERT_NEAR(rang[size_t(i)], 0.5f * std::sin(2 * M_PI * 220 * double(i) / 44100), 2e-4) << "frame " << i;
    }
}

// ---- The engine's routines, called as the hyper generator's scene calls them ------------------

struct Scene {
    Engine& e;
    std::string temp;
    std::vector<std::pair<VoiceParam, int>> effects = {};

    // MatrixPlay("neu") with the voice stopped: prepare the sound, send the table, then the
    // scene's EffektPlay starts the sequence.
    bool Open(const std::string& sound, const std::vector<int>& steps, int chain = 1) {
        e.RWaveStop();
        bool prepared = e.RWavToTemp(sound, temp, 0, nullptr, 0, 0, 0);
        e.RWaveLaden(temp, 0, nullptr, 0, 0);
        Table(steps, chain, 0);
        e.RWaveStop();
        e.SetVoiceParam(kTaste, 12);
        for (auto& [param, value] : effects) e.SetVoiceParam(param, value);
        e.SetVoiceParam(kRoboLed, 0);
        e.SetVoiceParam(kLoopMode, 1);
        e.MatrixMode();
        e.RWaveLaden("", 123, nullptr, 0, 0);
        return prepared;
    }
    void Table(const std::vector<int>& steps, int chain, int position) {
        for (int i = 0; i < 64; ++i) e.RWaveParam(WaveParam::Step, i, i < int(steps.size()) ? steps[size_t(i)] : 0);
        e.RWaveParam(WaveParam::ChainLength, chain);
        e.RWaveParam(WaveParam::Scale, 0);
        e.PlayMatrix(position);
        e.MatrixMode();
    }
};

std::vector<int64_t> PcmOnsets(const std::vector<int16_t>& pcm) {
    std::vector<int64_t> at;
    int64_t quiet = 1000;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        if (std::abs(int(pcm[i])) > 30 && quiet >= 1000) at.push_back(int64_t(i / 2));
        quiet = pcm[i] == 0 ? quiet + 1 : 0;
    }
    return at;
}

TEST(SequencerEngine, TheScenesCallsStartOnTheFirstFrameAndTheClockAndAJumpFollowTheSound) {
    Archive a;
    std::string hit = a.dir + "hit.wav";
    ASSERT_TRUE(WriteWave(hit, Hit(), 2, 44100));
    for (int block : {37, 512}) {
        Engine e("");
        Unity(e);
        Scene scene{e, a.dir + "nbeng14.tmp"};
        ASSERT_TRUE(scene.Open(hit, {13}));  // the default pattern: one note on step 0
        auto first = RenderPcm(e, 3 * 37800 + 100, block);
        EXPECT_EQ(PcmOnsets(first), (std::vector<int64_t>{0, 37800, 75600, 113400})) << "block " << block;
        EXPECT_EQ(e.AGetTime(EngineClock::Voice), (3 * 37800 + 100) * 1000 / 44100);
        // Lighting step 8 while it plays: the cell's position (its index + 1) moves the sequence there
        // at once, the note sounds, and the clock the step lights follow says step 8.
        std::vector<int> two(16, 0);
        two[0] = two[8] = 13;
        scene.Table(two, 1, 9);
        auto second = RenderPcm(e, 2 * 37800, block);
        EXPECT_EQ(PcmOnsets(second), (std::vector<int64_t>{0, 18900, 37800, 56700})) << "block " << block;
        int64_t t = e.AGetTime(EngineClock::Voice);
        EXPECT_EQ(t, (18900 + 2 * 37800) * 1000 / 44100);
        // The screen's rule: step Int((t - 5) x 7 / 375), slot by the chain.
        EXPECT_EQ((t - 5) * 7 / 375 % 16, 7) << "the last step begun";
    }
}

TEST(SequencerEngine, AMissingSoundIsSilentAndTheSequenceRunsOn) {
    Archive a;
    std::string tone = a.dir + "tone.wav";
    ASSERT_TRUE(WriteWave(tone, Sine(440, 30000, 0.25), 2, 44100));
    Engine e("");
    Unity(e);
    Scene scene{e, a.dir + "nbeng14.tmp"};
    EXPECT_FALSE(scene.Open(a.dir + "missing.wav", {13, 0, 0, 0, 14}));
    for (int16_t s : RenderPcm(e, 44100, 512)) ASSERT_EQ(s, 0);
    // A sound that plays, then one stepped onto whose file is gone: silent after the cut, the
    // clock (and with it the step lights) going on.
    ASSERT_TRUE(scene.Open(tone, {13, 0, 0, 0, 14}));
    auto playing = RenderPcm(e, 20000, 512);
    EXPECT_NE(*std::max_element(playing.begin(), playing.end()), 0);
    int64_t before = e.AGetTime(EngineClock::Voice);
    EXPECT_FALSE(e.RWavToTemp(a.dir + "gone.wav", scene.temp, 0, nullptr, 0, 0, 0));
    EXPECT_FALSE(e.RWaveLaden(scene.temp, 0, nullptr, 0, 0));
    auto after = RenderPcm(e, 44100, 512);
    for (size_t i = 2 * 441; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << "frame " << i / 2;
    EXPECT_EQ(e.AGetTime(EngineClock::Voice), before + 1000);
}

TEST(SequencerEngine, TheScenesEffectSlidersActOnTheSequence) {
    Archive a;
    std::string tone = a.dir + "tone.wav";
    ASSERT_TRUE(WriteWave(tone, Sine(3520, 44100, 0.25), 2, 44100));
    struct Case { const char* what; std::vector<std::pair<VoiceParam, int>> effects; double lo, hi; };
    const Case cases[] = {
        {"no effect", {}, -0.5, 0.5},
        {"filter at 300 Hz", {{kCutOff, ValueFor300Hz()}, {kFilterVolume, 16384}, {kFilterLed, 1}}, -200, -30},
        {"volume at the bottom", {{kSampleVolume, 32767}, {kVolLed, 1}}, -1000, -60},
    };
    double reference = 0;
    for (const Case& c : cases) {
        Engine e("");
        Unity(e);
        Scene scene{e, a.dir + "nbeng14.tmp", c.effects};
        ASSERT_TRUE(scene.Open(tone, {13}));
        auto pcm = RenderPcm(e, 30000, 512);
        double sum = 0;
        for (size_t i = 2 * 5000; i < pcm.size(); i += 2) sum += double(pcm[i]) * pcm[i];
        double rms = std::sqrt(sum / double(pcm.size() / 2 - 5000));
        if (reference == 0) reference = rms;
        double db = 20 * std::log10(std::max(rms, 1e-9) / reference);
        EXPECT_GE(db, c.lo) << c.what;
        EXPECT_LE(db, c.hi) << c.what;
    }
}

// ---- The voice's output recorded live -------------------------------------------------------

// The scene's recording start: ArmVoiceTake, the result file, then the sequence from the top.
void StartTake(Scene& scene, const std::string& path, const std::string& sound, const std::vector<int>& steps) {
    scene.e.ArmVoiceTake();
    scene.e.WriteVoiceTo(path);
    scene.Open(sound, steps);
}

bool WaitForTake(Engine& e, int64_t frames) {
    return WaitUntil([&] { return e.VoiceTakeFrames() >= frames; }) && e.VoiceTakeFrames() == frames;
}

TEST(VoiceTake, HoldsWhatTheVoicePlaysAndNotTheMix) {
    Archive a;
    int mix = a.Add(Noise(60000, 8000, 3));
    a.Map();
    std::string tone = a.dir + "tone.wav";
    ASSERT_TRUE(WriteWave(tone, Sine(440, 20000, 0.25), 2, 44100));
    const std::vector<int> steps = {13, 0, 0, 12, 0, 14, 0, 0, 10};
    std::vector<int16_t> alone;
    for (bool withMix : {false, true}) {
        Engine e("");
        Unity(e);
        if (withMix) {
            ASSERT_TRUE(e.APlay(Piece(a, mix, 2, 0, 60000)));
            e.AStart(60000 * 4);
        }
        Scene scene{e, a.dir + "nbeng14.tmp"};
        std::string path = a.dir + (withMix ? "hyper002.wav" : "hyper001.wav");
        StartTake(scene, path, tone, steps);
        auto out = RenderPcm(e, 50000, 509);
        e.EndVoiceTake();
        int rate = 0;
        auto take = ReadWave(path, &rate);
        EXPECT_EQ(rate, 44100);
        if (!withMix) {
            EXPECT_TRUE(take == out) << "the take is the voice's sound as it was played";
            alone = take;
        } else {
            EXPECT_TRUE(take == alone) << "the mix playing beside the voice is not in its take";
        }
        // Afterwards WriteVoiceTo is the offline result again, written at once.
        e.WriteVoiceTo(a.dir + "effect.wav");
        EXPECT_TRUE(FileExists(a.dir + "effect.wav"));
        RemoveFile(a.dir + "effect.wav");
    }
    // At another output rate the take is converted: 44.1 kHz, its length and its pitch kept.
    Engine e("", std::make_unique<OfflineDevice>(false, 48000));
    e.AInit();
    Scene scene{e, a.dir + "nbeng14.tmp"};
    StartTake(scene, a.dir + "hyper003.wav", tone, {13});
    RenderPcm(e, 48000, 512);
    e.EndVoiceTake();
    int rate = 0;
    auto take = ReadWave(a.dir + "hyper003.wav", &rate);
    EXPECT_EQ(rate, 44100);
    EXPECT_NEAR(double(take.size() / 2), 44100, 64);
    std::vector<float> left;
    for (size_t i = 2 * 1000; i < 2 * 17384; i += 2) left.push_back(float(take[i]) / 32768.0f);
    EXPECT_LT(std::fabs(1200 * std::log2(PeakHz(left, 44100) / 440)), 3.0);
}

// Between asking for the take and starting the sequence the scene prepares its sound while the
// device plays on: the take still begins with the frame of the first step, and holds nothing of
// a sound that was fading out when recording began.
TEST(VoiceTake, BeginsOnTheFrameOfTheFirstStep) {
    Archive a;
    std::string hit = a.dir + "hit.wav", tone = a.dir + "tone.wav";
    ASSERT_TRUE(WriteWave(hit, Hit(3000), 2, 44100));
    ASSERT_TRUE(WriteWave(tone, Sine(440, 44100, 0.25), 2, 44100));
    struct Case { const char* what; int64_t preparing; bool soundBefore; int block; };
    const Case cases[] = {
        {"started at once", 0, false, 512},
        {"2053 frames of preparation", 2053, false, 512},
        {"a sound fading out before", 100, true, 509},
        {"one frame of preparation, small blocks", 1, false, 37},
    };
    std::vector<int16_t> reference;
    for (const Case& c : cases) {
        Engine e("");
        Unity(e);
        Scene scene{e, a.dir + "nbeng14.tmp"};
        if (c.soundBefore) {
            ASSERT_TRUE(e.RWaveLaden(tone, 0, nullptr, 0, 0));
            RenderPcm(e, 5000, c.block);
            e.RWaveStop();
        }
        std::string path = a.dir + "take.wav";
        e.ArmVoiceTake();
        e.WriteVoiceTo(path);
        if (c.preparing > 0) RenderPcm(e, c.preparing, c.block);
        scene.Open(hit, {13, 0, 0, 0, 13, 0, 0, 0, 13});
        RenderPcm(e, 30000, c.block);
        e.EndVoiceTake();
        auto take = ReadWave(path);
        ASSERT_GE(take.size(), size_t(2 * 20000)) << c.what;
        auto at = PcmOnsets(take);
        ASSERT_FALSE(at.empty()) << c.what;
        EXPECT_EQ(at[0], 0) << c.what << ": the first step's note begins the take";
        EXPECT_NE(take[0], 0) << c.what;
        if (reference.empty()) {
            reference = take;
            continue;
        }
        size_t n = std::min(take.size(), reference.size());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(take[i], reference[i]) << c.what << ": first difference at frame " << i / 2;
    }
}

TEST(VoiceTake, AFailedWriteKeepsTheWaveBeforeItAndNothingRecordedLeavesNoFile) {
    Archive a;
    std::string tone = a.dir + "tone.wav";
    ASSERT_TRUE(WriteWave(tone, Sine(440, 20000, 0.25), 2, 44100));
    Engine e("");
    Unity(e);
    Scene scene{e, a.dir + "nbeng14.tmp"};
    std::string path = a.dir + "hyper001.wav";
    StartTake(scene, path, tone, {13, 0, 0, 0, 13});
    auto before = RenderPcm(e, 20000, 512);
    ASSERT_TRUE(WaitForTake(e, 20000)) << "the writer storing the first 20000 frames";
    AtomicFile::FailStepForTest("write", ENOSPC);  // the disk is full from here on
    RenderPcm(e, 20000, 512);
    ASSERT_TRUE(WaitUntil([&] { return e.VoiceTakeCutShort(); })) << "the writer meeting the full disk";
    e.EndVoiceTake();
    AtomicFile::FailStepForTest("", 0);
    EXPECT_TRUE(ReadWave(path) == before) << "the part written before the disk filled, as a valid wave";
    EXPECT_EQ(e.AWaveDauer(path), 20000 * 4);

    // Started and ended with nothing played: no file, and no temporary beside it.
    std::string empty = a.dir + "empty/";
    std::filesystem::create_directory(empty);
    e.ArmVoiceTake();
    e.WriteVoiceTo(empty + "hyper002.wav");
    e.EndVoiceTake();
    EXPECT_TRUE(std::filesystem::is_empty(empty));
}

}  // namespace
}  // namespace nubo::test
