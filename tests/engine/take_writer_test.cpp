// Takes written while they play, and sounds converted for the studio voice: what lands in the
// file is what was pushed, at 44.1 kHz, and a failing disk leaves a valid shorter wave.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/pcm.h"
#include "engine/audio/take_writer.h"
#include "support/fakes.h"
#include "support/wait.h"

namespace nubo {
namespace {

struct Wave {
    int rate = 0, channels = 0;
    std::vector<int16_t> pcm;
    int64_t frames() const { return channels ? int64_t(pcm.size()) / channels : 0; }
};

// Read as a strict reader would: a header that disagrees with the file gives nothing.
Wave readWave(const std::string& path) {
    Wave w;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes) || bytes.size() < 44) return w;
    uint32_t riff = uint32_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24);
    uint32_t data = uint32_t(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24);
    if (riff + 8 != bytes.size() || data + 44 != bytes.size()) return w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return w;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.pcm.resize(size_t(info.frames * info.channels));
    sf_readf_short(f, w.pcm.data(), info.frames);
    sf_close(f);
    return w;
}

std::vector<float> sine(int rate, int channels, int frames, double hz) {
    std::vector<float> v(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) v[size_t(i * channels + c)] = float(0.5 * std::sin(2 * M_PI * hz * i / rate));
    return v;
}

// Pushes from a thread of its own in uneven blocks, as a sound card's callback would.
void pushFromThread(TakeWriter& w, const std::vector<float>& v, int channels) {
    std::thread t([&] {
        const int total = int(v.size()) / channels;
        int done = 0, block = 97;
        while (done < total) {
            int n = std::min(block, total - done);
            w.Push(v.data() + size_t(done) * size_t(channels), n);
            done += n;
            block = block == 97 ? 1024 : block == 1024 ? 333 : 97;
        }
    });
    t.join();
}

TEST(TakeWriter, WritesWhatIsPushedAtTheLibraryRate) {
    const std::string dir = test::MakeTempDir();
    struct Case {
        int rate, channels;
    } cases[] = {{44100, 2}, {48000, 2}, {44100, 1}, {22050, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        const std::string path = dir + "take" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".wav";
        std::vector<float> in = sine(c.rate, c.channels, c.rate * 2, 441.0);
        TakeWriter w;
        ASSERT_TRUE(w.Start(path, c.rate, c.channels));
        pushFromThread(w, in, c.channels);
        TakeWriter::Result r = w.Finish();
        EXPECT_TRUE(r.stored);
        EXPECT_FALSE(r.cutShort);
        Wave got = readWave(path);
        ASSERT_EQ(got.rate, 44100);
        ASSERT_EQ(got.channels, 2);
        EXPECT_EQ(got.frames(), r.frames);
        EXPECT_NEAR(double(got.frames()), 88200.0, 2.0);
        if (c.rate == 44100) {
            // Unconverted, every sample is the one the output would have played.
            std::vector<int16_t> want(in.size());
            ToPcm16(in.data(), want.data(), in.size());
            for (size_t i = 0; i < size_t(got.frames()); ++i)
                ASSERT_EQ(got.pcm[2 * i + 1], want[c.channels == 2 ? 2 * i + 1 : i]) << "frame " << i;
        }
        // The pitch: zero crossings of 441 Hz at 44.1 kHz come every 50 frames.
        int crossings = 0;
        for (size_t i = 10000; i < 30000; ++i) crossings += (got.pcm[2 * i] < 0) != (got.pcm[2 * i + 2] < 0);
        EXPECT_NEAR(crossings, 400, 2);
    }
}

TEST(TakeWriter, AFailingDiskKeepsWhatWasWrittenAndNothingLeavesNoFile) {
    const std::string dir = test::MakeTempDir();
    std::vector<float> second = sine(44100, 2, 44100, 441.0);

    // The disk fills after the first second: the take ends there, as a valid wave.
    TakeWriter w;
    ASSERT_TRUE(w.Start(dir + "full.wav", 44100));
    pushFromThread(w, second, 2);
    ASSERT_TRUE(test::WaitUntil([&] { return w.Frames() >= 44100; })) << "the first second on disk";
    ASSERT_EQ(w.Frames(), 44100);
    AtomicFile::FailStepForTest("write", ENOSPC);
    pushFromThread(w, second, 2);
    EXPECT_TRUE(test::WaitUntil([&] { return w.CutShort(); })) << "the writer meeting the full disk";
    AtomicFile::FailStepForTest("", 0);
    TakeWriter::Result r = w.Finish();
    EXPECT_TRUE(r.stored);
    EXPECT_TRUE(r.cutShort);
    EXPECT_EQ(r.frames, 44100);
    EXPECT_EQ(readWave(dir + "full.wav").frames(), 44100);

    // Nothing pushed, or abandoned: no file, no temporary.
    TakeWriter empty;
    ASSERT_TRUE(empty.Start(dir + "empty.wav", 44100));
    EXPECT_FALSE(empty.Finish().stored);
    TakeWriter gone;
    ASSERT_TRUE(gone.Start(dir + "gone.wav", 48000));
    pushFromThread(gone, second, 2);
    gone.Abandon();
    EXPECT_FALSE(FileExists(dir + "empty.wav"));
    EXPECT_FALSE(FileExists(dir + "gone.wav"));
    EXPECT_EQ(RemoveStaleTemporaries(dir), 0);
    // A folder that does not exist cannot take one.
    EXPECT_FALSE(TakeWriter().Start(dir + "no/such/take.wav", 44100));
}

TEST(RWavToTemp, ConvertsAnySoundToLibraryWaveAndNothingForBadInput) {
    const std::string dir = test::MakeTempDir();
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir + "tone.flac").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> v = sine(48000, 1, 48000, 441.0);
    sf_writef_float(f, v.data(), 48000);
    sf_close(f);

    Engine engine("");
    ASSERT_TRUE(engine.RWavToTemp(dir + "tone.flac", dir + "voice.tmp", 0, nullptr, 0, 0, 0));
    Wave got = readWave(dir + "voice.tmp");
    EXPECT_EQ(got.rate, 44100);
    EXPECT_EQ(got.channels, 2);
    EXPECT_NEAR(double(got.frames()), 44100.0, 2.0);
    EXPECT_EQ(got.pcm[20000], got.pcm[20001]);  // the mono sound on both sides

    // A missing or damaged source leaves no file, not even the conversion before.
    test::WriteFile(dir + "words.wav", "RIFF but not a sound");
    for (const char* bad : {"missing.wav", "words.wav"}) {
        EXPECT_FALSE(engine.RWavToTemp(dir + bad, dir + "voice.tmp", 0, nullptr, 0, 0, 0)) << bad;
        EXPECT_FALSE(FileExists(dir + "voice.tmp")) << bad;
    }
}

}  // namespace
}  // namespace nubo
