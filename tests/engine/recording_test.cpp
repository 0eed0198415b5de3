// Takes from the input: a take lines up with the song whatever the devices' latencies, the gain
// and the meter act on what comes in, and a take that cannot go on (a full disk, an unplugged
// input) or cannot begin (no input, a folder that cannot be written) says so and keeps what it can.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/sdl/sdl_capture.h"
#include "engine/audio/sdl/sdl_device.h"
#include "platform/files.h"
#include "support/fakes.h"
#include "support/wait.h"

namespace nubo {
namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;

std::vector<int16_t> readPcm(const std::string& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<int16_t> pcm(size_t(info.frames * info.channels));
    sf_readf_short(f, pcm.data(), info.frames);
    sf_close(f);
    if (rate) *rate = info.samplerate;
    return info.channels == 2 ? pcm : std::vector<int16_t>{};
}

// A wave of noise, different on the two sides, loud enough to tell every sample.
std::string noiseWave(const std::string& path, int frames) {
    std::vector<int16_t> pcm(size_t(frames) * 2);
    uint32_t x = 12345;
    for (int16_t& s : pcm) {
        x = x * 1664525u + 1013904223u;
        s = int16_t(int32_t(x >> 16) - 32768) / 3;
    }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_short(f, pcm.data(), frames);
    sf_close(f);
    return path;
}

// An output that renders when asked and says it is `latency` frames ahead of the listener.
class LatentOutput : public OfflineDevice {
public:
    explicit LatentOutput(int latency) : latency_(latency) {}
    int LatencyFrames() const override { return latency_; }
    bool Audible() const override { return true; }

private:
    int latency_;
};

// An input fed by the test: the frames it gets are handed over at the time given.
class FakeCapture : public CaptureDevice {
public:
    int latency = 0, rate = kRate, channels = 2;
    bool opens = true, lost = false, paused = true;
    CaptureSink* sink = nullptr;

    bool Open(CaptureSink& s) override {
        if (!opens) return false;
        sink = &s;
        paused = true;
        return true;
    }
    void Close() override { sink = nullptr; }
    bool IsOpen() const override { return sink != nullptr; }
    int Rate() const override { return rate; }
    int Channels() const override { return channels; }
    int LatencyFrames() const override { return latency; }
    void Resume() override { paused = false; }
    void Pause() override { paused = true; }
    bool Lost() const override { return lost && sink; }
    void Deliver(const float* in, int frames, int64_t nowNs) {
        if (sink && !paused) sink->Captured(in, frames, channels, nowNs);
    }
};

int64_t nsOf(int64_t frames) { return frames * 1000000000 / kRate; }

// The song's output played into the room and recorded again: the input hears the output
// `outLatency` frames after it was rendered and takes `inLatency` frames to hand it over.
struct Loopback {
    std::string dir = test::MakeTempDir();
    FakeCapture* capture;
    std::unique_ptr<Engine> engine;
    std::vector<float> out;   // everything rendered, stereo
    int64_t now = 1000000000;  // the clock, ns
    int outLatency, inLatency;

    Loopback(int outLat, int inLat) : outLatency(outLat), inLatency(inLat) {
        auto c = std::make_unique<FakeCapture>();
        c->latency = inLat;
        capture = c.get();
        engine = std::make_unique<Engine>(dir, std::make_unique<LatentOutput>(outLat), std::move(c));
        engine->SetRecordClock([](void* self) { return static_cast<Loopback*>(self)->now; }, this);
    }
    ~Loopback() { test::RemoveTree(dir); }

    // One block out, then the input's block that ends with it.
    void step() {
        const int64_t t0 = now;
        size_t at = out.size();
        out.resize(at + kBlock * 2);
        now = t0;
        engine->Render(out.data() + at, kBlock);
        const int64_t end = int64_t(out.size() / 2);
        std::vector<float> in(kBlock * 2, 0.0f);
        for (int i = 0; i < kBlock; ++i) {
            int64_t j = end - kBlock + i - outLatency - inLatency;
            if (j < 0) continue;
            in[size_t(i) * 2] = out[size_t(j) * 2];
            in[size_t(i) * 2 + 1] = out[size_t(j) * 2 + 1];
        }
        now = t0 + nsOf(kBlock);
        capture->Deliver(in.data(), kBlock, now);
    }

    void startSong(const std::string& wave, int64_t bytes) {
        engine->SetRecMode(true);
        engine->AStop();
        PlayRequest r;
        r.Source = 99;
        r.FileName = wave;
        r.Track = 0;
        r.Dauer = bytes;
        ASSERT_TRUE(engine->APlay(r));
        engine->AStart(bytes);
    }
};

// The take's frame k is what the listener heard of the timeline's frame k, shifted by the manual
// offset, across output and input latencies.
TEST(RecordingTake, LinesUpWithTheSongAcrossLatenciesAndTheManualOffset) {
    struct Case { int outLatency, inLatency, offsetMs; };
    const Case cases[] = {{0, 0, 0}, {512, 256, 0}, {2048, 700, 0}, {512, 256, 10}, {1024, 128, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "out " << c.outLatency << " in " << c.inLatency << " offset " << c.offsetMs);
        Loopback lb(c.outLatency, c.inLatency);
        lb.engine->SetRecordOffsetMs(c.offsetMs);
        const std::string wave = noiseWave(lb.dir + "song.wav", kRate);
        const std::string take = lb.dir + "take.wav";
        ASSERT_NE(lb.engine->ARecTest(take), 0);
        for (int b = 0; b < 3; ++b) lb.step();  // the input runs before the song starts
        const int64_t first = int64_t(lb.out.size() / 2);  // the timeline's first frame
        lb.startSong(wave, int64_t(kRate) * 4);
        for (int b = 0; b < 80; ++b) lb.step();
        EXPECT_EQ(lb.engine->ARecTimer(), 0);
        EXPECT_EQ(lb.engine->ARecStop(), 0);

        std::vector<int16_t> got = readPcm(take);
        ASSERT_GT(got.size(), size_t(kRate));
        const int64_t shift = int64_t(std::llround(c.offsetMs * kRate / 1000.0));
        int bad = 0;
        for (size_t k = 0; k < size_t(kRate) * 3 / 4; ++k) {
            int64_t j = first + int64_t(k) + shift;
            for (int ch = 0; ch < 2; ++ch) {
                float want = j >= 0 ? lb.out[size_t(j) * 2 + ch] : 0.0f;
                if (std::fabs(got[k * 2 + ch] / 32768.0f - want) > 1.5f / 32768.0f && bad++ < 3)
                    ADD_FAILURE() << "frame " << k << " side " << ch << ": " << got[k * 2 + ch] << " for " << want * 32768;
            }
        }
        EXPECT_EQ(bad, 0);
    }
}

TEST(RecordingTake, TheGainActsAndTheMeterShowsTheInputBeforeAndDuringATake) {
    Loopback lb(0, 0);
    std::vector<float> in(kBlock * 2, 0.25f);
    EXPECT_EQ(lb.engine->RecInputLevel(), 0) << "opens the input for the meter";
    lb.capture->Deliver(in.data(), kBlock, lb.now);
    EXPECT_NEAR(lb.engine->ARecPegel(1), 0.25 * 32767, 2);
    EXPECT_EQ(lb.engine->ARecPegel(1), 0) << "the highest since the last ask";
    lb.engine->ARecInput(8192);
    EXPECT_EQ(lb.engine->AGetInput(), 8192);
    lb.capture->Deliver(in.data(), kBlock, lb.now);
    EXPECT_NEAR(lb.engine->ARecPegel(1), 0.125 * 32767, 2);

    // A mono input fills both sides of the take.
    lb.engine->ARecInput(16384);
    lb.capture->channels = 1;
    const std::string take = lb.dir + "mono.wav";
    ASSERT_NE(lb.engine->ARecTest(take), 0);
    lb.engine->SetRecMode(true);
    lb.engine->AStart(1000000);
    lb.step();
    std::vector<float> mono(kRate, 0.5f);
    lb.capture->Deliver(mono.data(), kRate, lb.now);
    EXPECT_NEAR(lb.engine->ARecPegel(1), 0.5 * 32767, 2);
    lb.engine->ARecStop();
    std::vector<int16_t> got = readPcm(take);
    ASSERT_GT(got.size(), size_t(kRate));
    EXPECT_EQ(got[2000], 16384);
    EXPECT_EQ(got[2001], 16384);
}

// A full disk during the take: the status says cut short, the take ends as a valid shorter wave.
TEST(RecordingTake, AFailingWriteCutsTheTakeShortAndKeepsWhatWasWritten) {
    Loopback lb(0, 0);
    const std::string take = lb.dir + "full.wav";
    ASSERT_NE(lb.engine->ARecTest(take), 0);
    lb.engine->SetRecMode(true);
    lb.engine->AStart(int64_t(kRate) * 400);
    std::vector<float> in(size_t(kRate) * 2, 0.1f);
    lb.step();
    lb.capture->Deliver(in.data(), kRate, lb.now);
    // The writer stores (part of) the first second, then the disk fills.
    ASSERT_TRUE(test::WaitUntil([&] { return lb.engine->RecTakeFrames() >= kRate / 2; }))
        << "the writer storing the first half second; it stored " << lb.engine->RecTakeFrames();
    AtomicFile::FailStepForTest("write", ENOSPC);
    lb.capture->Deliver(in.data(), kRate, lb.now);
    int status = 0;
    EXPECT_TRUE(test::WaitUntil([&] { return (status = lb.engine->ARecTimer()) != 0; }))
        << "the recorder's status to report the failing write";
    AtomicFile::FailStepForTest("", 0);
    EXPECT_EQ(status, 0x10);
    EXPECT_EQ(lb.engine->ARecStop(), 0x10);
    std::vector<int16_t> got = readPcm(take);
    EXPECT_GE(got.size() / 2, size_t(kRate) / 2);
    EXPECT_LT(got.size() / 2, size_t(kRate) * 2);
}

TEST(RecordingTake, AnUnpluggedInputEndsTheTakeCutShortKeepingWhatCameIn) {
    Loopback lb(0, 0);
    const std::string take = lb.dir + "gone.wav";
    ASSERT_NE(lb.engine->ARecTest(take), 0);
    lb.engine->SetRecMode(true);
    lb.engine->AStart(int64_t(kRate) * 400);
    lb.step();
    std::vector<float> in(size_t(kRate) * 2, 0.1f);
    lb.capture->Deliver(in.data(), kRate, lb.now);
    lb.capture->lost = true;
    EXPECT_EQ(lb.engine->ARecTimer(), 0x10);
    EXPECT_EQ(lb.engine->ARecStop(), 0x10);
    EXPECT_FALSE(lb.capture->IsOpen()) << "a device that went away is let go";
    EXPECT_GE(readPcm(take).size() / 2, size_t(kRate));
}

TEST(RecordingTake, NoInputOrAFolderThatCannotBeWrittenRecordsNothing) {
    const std::string dir = test::MakeTempDir();
    {
        Engine none(dir);
        EXPECT_EQ(none.ARecTest(dir + "a.wav"), 0);
        EXPECT_EQ(none.ARecStop(), 0);
        EXPECT_EQ(none.RecInputLevel(), 0);
    }
    {
        auto c = std::make_unique<FakeCapture>();
        c->opens = false;
        Engine closed(dir, nullptr, std::move(c));
        EXPECT_EQ(closed.ARecTest(dir + "b.wav"), 0);
    }
    {
        Engine eng(dir, nullptr, std::make_unique<FakeCapture>());
        // A folder that cannot be written (root writes where mode bits forbid it: /proc refuses).
        std::string ro = dir + "ro/";
        std::filesystem::create_directories(ro);
        ::chmod(ro.c_str(), 0555);
        std::string target = ::geteuid() == 0 ? "/proc/nubo-take.wav" : ro + "c.wav";
        EXPECT_EQ(eng.ARecTest(target), 0);
        EXPECT_FALSE(std::filesystem::exists(target));
        ::chmod(ro.c_str(), 0755);
        // A take prepared and stopped at once leaves no file.
        EXPECT_NE(eng.ARecTest(dir + "d.wav"), 0);
        EXPECT_EQ(eng.ARecStop(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir + "d.wav"));
    }
    test::RemoveTree(dir);
}

TEST(RecordingTake, HalfDuplexWhenNothingIsHeardOrWhenAsked) {
    const std::string dir = test::MakeTempDir();
    Engine silent(dir, nullptr, std::make_unique<FakeCapture>());
    EXPECT_EQ(silent.ARecTest(dir + "a.wav"), 1) << "an offline output plays to no one";
    silent.ARecStop();
    Engine heard(dir, std::make_unique<LatentOutput>(0), std::make_unique<FakeCapture>());
    heard.AInit();
    EXPECT_EQ(heard.ARecTest(dir + "b.wav"), 2);
    heard.ARecStop();
    heard.ARecDuplex("test");
    EXPECT_EQ(heard.ARecTest(dir + "c.wav"), 1);
    heard.ARecStop();
    test::RemoveTree(dir);
}

// Through SDL's disk driver: the input is a known sound in a file; the take holds it.
TEST(RecordingTake, ThroughSdlsDiskDriverTheTakeIsTheInput) {
    const std::string dir = test::MakeTempDir();
    // Longer than the take by far: the driver reads the file in real time from the moment the input
    // opens, and on a busy machine the song may begin seconds later.
    const int inFrames = kRate * 8;
    std::vector<float> input(size_t(inFrames) * 2);
    uint32_t x = 777;
    for (size_t i = 0; i < input.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        input[i] = (float(x >> 8) / float(1 << 24) - 0.5f) * 0.6f;
    }
    {
        std::ofstream f(dir + "in.raw", std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * sizeof(float)));
    }
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    std::string savedDriver = saved ? saved : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", (dir + "in.raw").c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir + "out.raw").c_str(), 1);
    const std::string take = dir + "take.wav";
    int status = -1;
    {
        Engine eng(dir, std::make_unique<SdlDevice>(), std::make_unique<SdlCaptureDevice>());
        eng.AInit();
        ASSERT_NE(eng.ARecTest(take), 0) << "the disk driver has an input";
        eng.SetRecMode(true);
        eng.AStart(int64_t(kRate) * 4 * 100);
        // Three seconds: on a busy machine the capture thread's late hand-overs make the take
        // reach back further than its history, which it fills with silence to stay in line.
        EXPECT_TRUE(test::WaitUntil([&] { return eng.RecTakeFrames() >= 3 * kRate; }))
            << "three seconds in the take; " << eng.RecTakeFrames() << " frames came";
        status = eng.ARecStop();
        eng.AExit();
    }
    if (saved) ::setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(status, 0);
    int rate = 0;
    std::vector<int16_t> all = readPcm(take, &rate);
    EXPECT_EQ(rate, kRate);
    // The silence a late hand-over puts before the input is not the input: compare from its end.
    size_t lead = 0;
    while (lead + 1 < all.size() && all[lead] == 0 && all[lead + 1] == 0) lead += 2;
    std::vector<int16_t> got(all.begin() + std::ptrdiff_t(lead), all.end());
    ASSERT_GT(got.size() / 2, size_t(kRate)) << "a second of the input after " << lead / 2 << " frames of silence";
    // Where in the input the take begins: the offset with the best match of its first 4096 frames.
    const size_t n = 4096;
    int64_t best = -1;
    double bestErr = 1e30;
    for (int64_t off = 0; off + int64_t(n) < inFrames; ++off) {
        double err = 0;
        for (size_t k = 0; k < n && err < bestErr; k += 7) {
            double d = got[k * 2] / 32768.0 - input[size_t(off + int64_t(k)) * 2];
            err += d * d;
        }
        if (err < bestErr) {
            bestErr = err;
            best = off;
        }
    }
    ASSERT_GE(best, 0);
    double num = 0, a2 = 0, b2 = 0;
    const size_t len = std::min(got.size() / 2, size_t(inFrames - best));
    for (size_t k = 0; k < len; ++k)
        for (int ch = 0; ch < 2; ++ch) {
            double a = got[k * 2 + ch] / 32768.0, b = input[size_t(best + int64_t(k)) * 2 + ch];
            num += a * b;
            a2 += a * a;
            b2 += b * b;
        }
    std::printf("disk driver: the take begins %lld frames into the input after %zu frames of silence, "
                "correlation %.6f over %zu frames\n",
                (long long)best, lead / 2, num / std::sqrt(a2 * b2), len);
    EXPECT_GT(num / std::sqrt(a2 * b2), 0.9999);
    EXPECT_LT(best, kRate * 5) << "the take begins with the song, not long after";
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
