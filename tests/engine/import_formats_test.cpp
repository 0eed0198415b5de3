// Sound files of other formats, rates and channel counts: measured as 44.1 kHz stereo and
// decoded to the right length and pitch by the wave cache, as an imported user sample is played.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/wave_cache.h"
#include "platform/files.h"
#include "engine_fixture.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Seconds of a 441 Hz sine; false when this libsndfile cannot write the format.
bool writeTone(const std::string& path, int format, int rate, int channels, int seconds = 1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> v(size_t(rate) * size_t(channels));
    for (int i = 0; i < rate; ++i)
        for (int c = 0; c < channels; ++c) v[size_t(i * channels + c)] = 0.5f * float(std::sin(2 * M_PI * 441.0 * i / rate));
    for (int s = 0; s < seconds; ++s) sf_writef_float(f, v.data(), rate);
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
    test::RemoveTree(dir);
}

// A 2-bar loop at 140 BPM made into an MP3 with and without the gapless tag: decoded, every click
// lies on its beat (the coders' delay taken out), and the length is the two bars and at most the
// coder's padding, which the program's bar count allows for.
TEST(ImportFormats, AnMp3LoopLandsOnTheGridWithOrWithoutAGaplessTag) {
    std::string dir = test::MakeTempDir();
    struct Case { const char* name; bool tagged; int64_t tolerance; };
    const Case cases[] = {{"tagged.mp3", true, 44}, {"untagged.mp3", false, 220}};  // 1 ms, 5 ms
    Engine engine("");
    for (const Case& c : cases) {
        std::string path = dir + c.name;
        ASSERT_TRUE(test::WriteMp3(path, test::ClickLoop(), c.tagged)) << c.name;
        WaveCache cache;
        const CachedWave* w = cache.File(path, 1, 0);
        ASSERT_NE(w, nullptr) << c.name;
        std::vector<int64_t> at = test::ClickOnsets(w->pcm);
        ASSERT_EQ(at.size(), 8u) << c.name;
        for (int64_t b = 0; b < 8; ++b)
            EXPECT_NEAR(double(at[size_t(b)]), double(b * 18900), double(c.tolerance)) << c.name << ", beat " << b;
        const int64_t frames = engine.AWaveDauer(path) / 4;
        EXPECT_EQ(frames, w->frames) << c.name << ": measured as long as it plays";
        EXPECT_GE(frames, 151200 - 4725) << c.name;
        EXPECT_LT(frames, 151200 + 4725) << c.name << ": longer than two bars by less than a sixteenth";
        EXPECT_TRUE(engine.AWavePadded(path)) << c.name;
        // The same file held in memory (an archive entry) decodes alike.
        std::string bytes;
        ASSERT_TRUE(ReadTextFile(path, bytes));
        const CachedWave* m = cache.Memory(c.name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1, 0);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_TRUE(m->pcm == w->pcm) << c.name;
    }
    ASSERT_TRUE(test::WriteWave(dir + "loop.wav", test::ClickLoop(), 2, 44100));
    EXPECT_FALSE(engine.AWavePadded(dir + "loop.wav")) << "a wave is as long as its frames";
    test::RemoveTree(dir);
}

// libsndfile reports the length of a cut Ogg or Opus file as unknown (its largest count), and a
// FLAC header may claim frames the file does not hold: such a sound is as long as what decoding
// it gives, and the wave cache takes no more than that.
TEST(ImportFormats, ALengthTheDecoderCannotVouchForIsWhatTheFileHolds) {
    std::string dir = test::MakeTempDir();
    struct Case { const char* name; int format, rate; double keep; bool lieAboutFrames; };
    const Case cases[] = {
        {"cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 0.4, false},
        {"cut.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 0.4, false},
        {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 0.5, false},
        {"lying.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1.0, true},
    };
    Engine engine("");
    for (const Case& c : cases) {
        std::string path = dir + c.name;
        ASSERT_TRUE(writeTone(path, c.format, c.rate, 2, 10)) << c.name;
        if (c.keep < 1.0)
            std::filesystem::resize_file(path, uintmax_t(double(std::filesystem::file_size(path)) * c.keep));
        if (c.lieAboutFrames) {  // STREAMINFO's 36-bit sample count, at bytes 21-25 of the file, says 2^31
            std::string b;
            ASSERT_TRUE(ReadTextFile(path, b));
            ASSERT_EQ(b.substr(0, 4), "fLaC");
            b[21] = char((uint8_t(b[21]) & 0xF0) | 0x0);
            b[22] = char(0x80);
            b[23] = b[24] = b[25] = 0;
            test::WriteFile(path, b);
        }
        // What the file holds, decoded by libsndfile to its end.
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr) << c.name;
        std::vector<float> buf(4096 * 2);
        int64_t held = 0;
        for (sf_count_t got; (got = sf_readf_float(f, buf.data(), 4096)) > 0;) held += got;
        sf_close(f);
        ASSERT_GT(held, 0) << c.name;
        ASSERT_GT(int64_t(info.frames), held) << c.name << ": the header or libsndfile claims more";

        const int64_t bytes = engine.AWaveDauer(path);
        EXPECT_NEAR(double(bytes / 4), double(held) * 44100.0 / c.rate, 1.0) << c.name;
        WaveCache cache;
        const CachedWave* w = cache.File(path, 1, 0);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_NEAR(double(w->frames), double(held) * 44100.0 / c.rate, 2.0) << c.name;
        EXPECT_EQ(cache.Bytes(), w->pcm.size() * sizeof(int16_t)) << c.name;
        if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
            EXPECT_TRUE(w->cutShort) << c.name << ": its header claims more, it is damaged";
        }
    }
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
