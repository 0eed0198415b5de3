// The transport driving the real engine, rendered offline: loops land where the arrangement
// puts them.
#include <gtest/gtest.h>

#include <cmath>

#include "dispatch/hooks.h"
#include "arrangement/tracks.h"
#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "playback/transport.h"
#include "support/fakes.h"

namespace nubo {
namespace {

constexpr int kBarFrames = 75600;

// One bar of a steady 441 Hz tone.
std::vector<uint8_t> toneEntry() {
    std::vector<uint8_t> e = WaveHeader(int64_t(kBarFrames) * 4);
    for (int i = 0; i < kBarFrames; ++i) {
        int16_t v = int16_t(std::lround(8000 * std::sin(2 * M_PI * 441.0 * i / 44100.0)));
        for (int ch = 0; ch < 2; ++ch) {
            e.push_back(uint8_t(v));
            e.push_back(uint8_t(uint16_t(v) >> 8));
        }
    }
    return e;
}

TEST(TransportWithRealEngine, PlacedLoopsSoundWhereTheyArePlaced) {
    std::string dir = test::MakeTempDir();
    std::vector<uint8_t> archive = toneEntry();
    test::WriteFile(dir + "l_demo20", std::string(archive.begin(), archive.end()));

    test::FakePlatform platform;
    Engine engine(dir);
    test::RecordingGraphics gfx;
    ScriptedDialogs dialogs;
    Program p(platform, engine, gfx, dialogs);
    InstallHooks(p);
    ASSERT_TRUE(p.library.Archives.Files[kMainArchive].Open(dir + "l_demo20"));
    SampleTable& st = p.library.Samples;
    st.Source[1] = kSourceMain;
    st.Offset[1] = 0;
    st.ByteLength[1] = int32_t(archive.size());
    st.Bars[1] = 1;
    PlaceSample(p, 0, 0, 1);        // bar 1
    PlaceSample(p, 5, 2 * 128, 1);  // bar 3
    p.start.EngineReady = 1;

    PlayInit(p, "Normal");
    ASSERT_TRUE(p.transport.Playing);
    std::vector<float> out;
    std::vector<float> block(2 * 1024);
    while (p.transport.Playing && out.size() < size_t(2 * 6 * kBarFrames)) {
        engine.Render(block.data(), 1024);
        out.insert(out.end(), block.begin(), block.end());
        PlayUpdate(p, 0);
    }
    EXPECT_FALSE(p.transport.Playing);  // the song end stopped it
    auto energy = [&](int from, int to) {
        double e = 0;
        for (int f = from; f < to && size_t(2 * f + 1) < out.size(); ++f) e += out[size_t(2 * f)] * out[size_t(2 * f)];
        return e;
    };
    EXPECT_GT(energy(0, kBarFrames), 100.0);
    EXPECT_EQ(energy(kBarFrames + 64, 2 * kBarFrames), 0.0);  // bar 2 is silent
    EXPECT_GT(energy(2 * kBarFrames, 3 * kBarFrames), 100.0);
    int first = -1;
    for (int f = kBarFrames + 64; f < 3 * kBarFrames && first < 0; ++f)
        if (out[size_t(2 * f)] != 0.0f) first = f;
    EXPECT_EQ(first, 2 * kBarFrames + 1);  // the tone starts at 0: its first non-zero sample
    p.library.Archives.Files[kMainArchive].Close();
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
