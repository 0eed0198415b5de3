// The hyper generator in the engine: its prepared sound (RWavToTemp), the step sequencer the
// studio voice plays it with, and the live recording of the voice's output. Checked from the
// sound: onsets counted in rendered frames, pitches by FFT, cuts by their largest sample step.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <vector>

#include "engine/audio/studio_voice.h"
#include "engine_fixture.h"
#include "platform/files.h"

namespace nubo::test {
namespace {

std::vector<int16_t> Sine(double hz, int64_t frames, double amp = 0.25, int channels = 2, int rate = 44100) {
    std::vector<int16_t> v(size_t(frames) * size_t(channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i * channels + c)] = int16_t(std::lround(amp * 32767 * std::sin(2 * M_PI * hz * double(i) / rate)));
    return v;
}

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

}  // namespace
}  // namespace nubo::test
