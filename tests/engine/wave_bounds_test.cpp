// Lengths and rates read from wave headers are bounded: a header that claims 1 Hz or hours of
// sound can neither stall a conversion nor fill the memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine_fixture.h"
#include "engine/audio/wave_cache.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"

namespace nubo::test {
namespace {

// A mono 16-bit wave file of `frames` frames (zeros, sparse on disk) with the given rate field.
void WriteSparseWave(const std::string& path, int rate, int64_t frames) {
    std::vector<uint8_t> h = WaveHeader(frames * 2, 1, rate, 16);
    WriteFile(path, std::string(h.begin(), h.end()));
    ASSERT_EQ(::truncate(path.c_str(), off_t(h.size()) + off_t(frames * 2)), 0);
}

TEST(WaveBounds, RatesBelowTheFloorAreRefusedAndLengthsEndAtTheLastBar) {
    std::string dir = MakeTempDir();
    Engine e("");
    struct Case { int rate; int64_t frames; int64_t bytes; };
    const int64_t longest = kMaxWaveFrames * 4;  // 999 bars of 44.1 kHz stereo 16-bit
    const Case cases[] = {
        {1, 1000, 0},                            // would claim 1000 s per 44100 frames
        {1000, 30 * 60 * 1000, 0},
        {kMinWaveRate - 1, 4000, 0},
        {kMinWaveRate, 4000, 44100 * 4},
        {44100, 44100, 44100 * 4},
        {8000, int64_t(8000) * 60 * 60, longest},  // an hour: only what 999 bars can play
    };
    for (const Case& c : cases) {
        std::string path = dir + "w" + std::to_string(c.rate) + ".wav";
        WriteSparseWave(path, c.rate, c.frames);
        EXPECT_EQ(e.AWaveDauer(path), c.bytes) << c.rate << " Hz, " << c.frames << " frames";
    }
    RemoveTree(dir);
}

TEST(WaveBounds, TheCacheRefusesLowRatesAndKeepsSamplesInUseWithinItsLimit) {
    std::string dir = MakeTempDir();
    // 1 Hz and 1000 Hz headers decode to nothing.
    for (int rate : {1, 1000}) {
        WaveCache cache;
        std::string path = dir + "low" + std::to_string(rate) + ".wav";
        WriteSparseWave(path, rate, 2000);
        EXPECT_EQ(cache.File(path, 1, 0), nullptr) << rate;
        EXPECT_EQ(cache.Bytes(), 0u);
    }
    // Each file decodes to 4 * 44100 * 4 bytes (706 kB); a limit of 1.5 MB holds two in use.
    WaveCache cache(size_t(1) << 20, size_t(1536) << 10);
    for (int i = 0; i < 3; ++i) WriteSparseWave(dir + "s" + std::to_string(i) + ".wav", 22050, 2 * 44100);
    ASSERT_NE(cache.File(dir + "s0.wav", 1, 0), nullptr);
    ASSERT_NE(cache.File(dir + "s1.wav", 1, 0), nullptr);
    EXPECT_EQ(cache.File(dir + "s2.wav", 1, 0), nullptr);  // all three are in use: no room
    EXPECT_LE(cache.Bytes(), size_t(1536) << 10);
    // Once the mixer has let go of the first two, the third takes their place.
    EXPECT_NE(cache.File(dir + "s2.wav", 3, 2), nullptr);
    EXPECT_LE(cache.Bytes(), size_t(1536) << 10);
    RemoveTree(dir);
}

}  // namespace
}  // namespace nubo::test
