// An Ogg whose headers are damaged is no sound: it has no length and nothing is decoded. Under
// the sanitizers (make sanitize) this also holds the one leak libvorbis has on such a file (its
// codec setup, let through by name in tests/lsan.supp) apart from any leak of ours.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/wave_cache.h"
#include "support/fakes.h"

namespace nubo {
namespace {

TEST(DamagedOgg, IsNoSound) {
    std::string dir = test::MakeTempDir();
    std::string good = dir + "good.ogg";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(good.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << "this libsndfile cannot write Ogg Vorbis";
    std::vector<float> tone(44100 * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * float(std::sin(double(i / 2) * 0.06));
    sf_writef_float(f, tone.data(), 44100);
    sf_close(f);
    std::string bytes;
    ASSERT_TRUE(ReadTextFile(good, bytes));
    ASSERT_GT(bytes.size(), 4000u);

    struct Case {
        const char* what;
        std::string data;
    };
    std::string flipped = bytes;
    for (size_t at : {size_t(120), size_t(700), size_t(3100)}) flipped[at] = char(flipped[at] ^ 0x5A);
    const Case cases[] = {
        {"cut in its first header", bytes.substr(0, 100)},
        {"cut in its setup header", bytes.substr(0, 3000)},
        {"with bytes of its headers changed", flipped},
    };
    Engine engine("");
    WaveCache cache;
    int generation = 0;
    for (const Case& c : cases) {
        std::string path = dir + "damaged" + std::to_string(++generation) + ".ogg";
        test::WriteFile(path, c.data);
        EXPECT_EQ(engine.AWaveDauer(path), 0) << c.what;
        EXPECT_EQ(cache.File(path, generation, 0), nullptr) << c.what;
    }
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
