// Sound files of other formats, rates and channel counts: measured as 44.1 kHz stereo and
// decoded to the right length and pitch by the wave cache, as an imported user sample is played.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/wave_cache.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// One second of a 441 Hz sine; false when this libsndfile cannot write the format.
bool writeTone(const std::string& path, int format, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> v(size_t(rate) * size_t(channels));
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c) v[size_t(i * channels + c)] = 0.5f * float(std::sin(2 * M_PI * 441.0 * i / rate));
    sf_writef_float(f, v.data(), rate);
    sf_close(f);
    return true;
}

TEST(ImportFormats, OtherFormatsAreMeasuredAndDecodedAtTheirLength) {
    std::string dir = test::MakeTempDir();
    struct Case {
        const char* name;
        int format, rate, channels;
        int64_t slack;  // frames a lossy coder may add or drop at the ends
    } cases[] = {
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 0},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 22050, 2, 0},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0},
        {"tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 4000},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 3000},
    };
    Engine engine("");
    WaveCache cache;
    for (const Case& c : cases) {
        std::string path = dir + c.name;
        if (!writeTone(path, c.format, c.rate, c.channels)) {
            ADD_FAILURE() << "this libsndfile cannot write " << c.name;
            continue;
        }
        int64_t bytes = engine.AWaveDauer(path);
        EXPECT_NEAR(double(bytes / 4), 44100.0, double(c.slack + 1)) << c.name;
        const CachedWave* w = cache.File(path, 1, 0);
        ASSERT_NE(w, nullptr) << c.name;
        int64_t frames = int64_t(w->pcm.size() / 2);
        EXPECT_NEAR(double(frames), 44100.0, double(c.slack + 2)) << c.name;
        // The pitch: zero crossings of 441 Hz at 44.1 kHz come every 50 frames.
        int crossings = 0;
        for (int64_t i = 5000; i < 25000; ++i) crossings += (w->pcm[size_t(i * 2)] < 0) != (w->pcm[size_t(i * 2 + 2)] < 0);
        EXPECT_NEAR(crossings, 400, 4) << c.name;
    }
    EXPECT_EQ(engine.AWaveDauer(dir + "missing.ogg"), 0);
    test::WriteFile(dir + "text.mp3", "not a sound at all, just words");
    EXPECT_EQ(engine.AWaveDauer(dir + "text.mp3"), 0);
}

// An Ogg cut short: libsndfile cannot tell its length and gives the largest count, which must
// not overflow on its way to 44.1 kHz frames (the sanitizer build stops there otherwise). What such
// a file yields is at most what it was made of, never a length read from that count.
TEST(ImportFormats, AnOggOfUnknownLengthYieldsNoMoreThanItHolds) {
    std::string dir = test::MakeTempDir();
    std::string whole = dir + "whole.ogg";
    ASSERT_TRUE(writeTone(whole, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(whole, bytes));
    bytes.resize(bytes.size() * 9 / 10);
    std::string cut = dir + "cut.ogg";
    test::WriteFile(cut, std::string(bytes.begin(), bytes.end()));
    WaveCache cache;
    for (const CachedWave* w : {cache.File(cut, 1, 0), cache.Memory("cut", bytes.data(), bytes.size(), 1, 0)}) {
        if (!w) continue;
        EXPECT_LE(w->frames, 44100) << "no more than the second the file was made of";
        EXPECT_EQ(w->pcm.size(), size_t(w->frames) * 2);
    }
    EXPECT_LE(cache.Bytes(), size_t(2 * 44100 * 4));
}

}  // namespace
}  // namespace nubo
