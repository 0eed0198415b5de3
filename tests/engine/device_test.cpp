// The threads and devices: the command queue across two threads, SDL's audio thread pulling the
// engine (on SDL's dummy driver, as on a machine without a sound card), and the silent fallback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/commands.h"
#include "engine/audio/sdl/sdl_device.h"
#include "engine_fixture.h"
#include "support/wait.h"

namespace nubo::test {
namespace {

TEST(CommandQueue, CarriesEveryItemInOrderAcrossThreads) {
    SpscQueue<int64_t> q(1024);
    const int64_t n = 200000;
    std::thread consumer([&] {
        int64_t expected = 0;
        while (expected < n) {
            const int64_t* v = q.Peek();
            if (!v) continue;
            ASSERT_EQ(*v, expected);
            q.Pop();
            ++expected;
        }
    });
    for (int64_t i = 0; i < n;)
        if (q.Push(i)) ++i;
    consumer.join();
    EXPECT_TRUE(q.Empty());
}

TEST(CommandQueue, RefusesWhenFull) {
    SpscQueue<int> q(4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.Push(i));
    EXPECT_FALSE(q.Push(4));
    q.Pop();
    EXPECT_TRUE(q.Push(4));
}

// Waits for the engine's clock to pass ms.
bool TimeReaches(Engine& e, int64_t ms) {
    return WaitUntil([&] {
        e.DPlayUpdate();
        return e.AGetTime(EngineClock::Mix) >= ms;
    });
}

// SDL's device, counting the frames its audio thread pulled and the times it was opened: a test
// waits for the audio thread to have run rather than for a time to pass.
class CountedSdlDevice : public AudioDevice, RenderTarget {
public:
    std::atomic<int64_t> pulled{0};
    std::atomic<int> opened{0};
    bool Open(RenderTarget& target) override {
        target_ = &target;
        ++opened;
        return sdl_.Open(*this);
    }
    void Close() override { sdl_.Close(); }
    int Rate() const override { return sdl_.Rate(); }
    bool Realtime() const override { return sdl_.Realtime(); }
    void Resume() override { sdl_.Resume(); }
    void Pause() override { sdl_.Pause(); }
    std::string Name() const override { return sdl_.Name(); }
    int LatencyFrames() const override { return sdl_.LatencyFrames(); }
    bool Audible() const override { return sdl_.Audible(); }
    void RenderOutput(float* out, int frames) override {
        target_->RenderOutput(out, frames);
        pulled += frames;
    }

private:
    SdlDevice sdl_;
    RenderTarget* target_ = nullptr;
};

TEST(SdlDevice, PlaysOnSdlsAudioThread) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Archive a;
    int e = a.Add(Noise(44100));
    a.Map();
    auto device = std::make_unique<CountedSdlDevice>();
    CountedSdlDevice& counted = *device;
    Engine eng("", std::move(device));
    EXPECT_EQ(eng.AInit(), 0);
    EXPECT_NE(eng.Device().Name().find("SDL"), std::string::npos);
    ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 44100)));
    eng.AStart(int64_t(1) << 40);
    EXPECT_TRUE(TimeReaches(eng, 150));
    EXPECT_GT(eng.ARecPegel(), 0);
    // The time stops at the limit while the audio thread runs on past it.
    eng.AStop();
    eng.APlay(Piece(a, e, 0, 0, 44100));
    eng.AStart(4410 * 4);
    EXPECT_TRUE(TimeReaches(eng, 100));
    const int64_t at = counted.pulled;
    EXPECT_TRUE(WaitUntil([&] { return counted.pulled >= at + 4410; })) << "the audio thread pulling 100 ms more";
    EXPECT_EQ(eng.AGetTime(EngineClock::Mix), 100);
    eng.AStop();
    eng.ADSoff();
    eng.AExit();
}

// The studio voice on the audio thread: sources handed over while it plays (decoded copies the
// UI side frees once the voice has let go of them), parameters, its clock, its level, its stop.
TEST(SdlDevice, TheStudioVoicePlaysOnSdlsAudioThread) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Archive a;
    std::string wav = a.dir + "voice.wav";
    ASSERT_TRUE(WriteWave(wav, Noise(22050, 9000, 4), 2, 22050));  // decoded and converted: a copy
    Engine eng("", std::make_unique<SdlDevice>());
    eng.AInit();
    auto waitFor = [](auto done) { return WaitUntil(done); };
    for (int round = 0; round < 4; ++round) {
        eng.SetVoiceParam(kFilterLed, 1);
        eng.SetVoiceParam(kCutOff, 8000 * round);
        eng.SetVoiceParam(kTaste, 10 + round);
        ASSERT_TRUE(eng.RWaveLaden(wav, 0, nullptr, 0, 0)) << "round " << round;
        EXPECT_TRUE(waitFor([&] { return eng.AGetTime(EngineClock::Voice) > 50; })) << "round " << round;
        EXPECT_GT(eng.ARecPegel(), 0) << "round " << round;
    }
    eng.RWaveStop();
    EXPECT_TRUE(waitFor([&] { return !eng.VoiceSounding(); }));
    eng.ADSoff();
    eng.AExit();
}

// Stop releases the output; the next start takes it back by itself, so play-stop-play sounds.
TEST(SdlDevice, PlaysAgainAfterTheOutputWasReleased) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Archive a;
    int e = a.Add(Noise(44100));
    a.Map();
    auto device = std::make_unique<CountedSdlDevice>();
    CountedSdlDevice& counted = *device;
    Engine eng("", std::move(device));
    eng.AInit();
    for (int round = 0; round < 3; ++round) {
        eng.AStop();
        ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 44100))) << "round " << round;
        eng.AStart(int64_t(1) << 40);
        EXPECT_TRUE(TimeReaches(eng, 100)) << "round " << round;
        EXPECT_GT(eng.ARecPegel(), 0) << "round " << round;
        eng.AStop();
        eng.ADSoff();
    }
    eng.AExit();
    // After the engine is shut down nothing opens the output again (a start takes it back at once
    // when it does).
    const int opens = counted.opened;
    eng.AStart(int64_t(1) << 40);
    EXPECT_EQ(counted.opened, opens);
    EXPECT_EQ(eng.AGetTime(EngineClock::Mix), 0);
}

TEST(SdlDevice, ExportsWhileTheDeviceIsOpen) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Archive a;
    int e = a.Add(Noise(8000));
    a.Map();
    std::string dir = MakeTempDir();
    Engine eng("", std::make_unique<SdlDevice>());
    eng.AInit();
    ASSERT_TRUE(eng.AExport(dir + "out.wav", 8000 * 4));
    eng.AStop();
    Unity(eng);
    ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 8000)));
    eng.AStart(int64_t(7000) * 302400);
    eng.DPlayUpdate();
    eng.AStop();
    ASSERT_TRUE(eng.AExport("", 0));
    auto file = ReadWave(dir + "out.wav");
    EXPECT_TRUE(file == a.entries[0].pcm);
    // Afterwards the device plays again.
    ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 8000)));
    eng.AStart(int64_t(1) << 40);
    EXPECT_TRUE(TimeReaches(eng, 50));
    RemoveTree(dir);
}

class NoDevice : public AudioDevice {
public:
    bool Open(RenderTarget&) override { return false; }
    void Close() override {}
    int Rate() const override { return 48000; }
    bool Realtime() const override { return true; }
    void Resume() override {}
    void Pause() override {}
    std::string Name() const override { return "none"; }
};

TEST(SdlDevice, WithoutAnyDeviceTheEngineRunsSilentlyOnTheClock) {
    Archive a;
    int e = a.Add(Noise(1000));
    a.Map();
    Engine eng("", std::make_unique<NoDevice>());
    EXPECT_EQ(eng.AInit(), 0);
    EXPECT_EQ(eng.Device().Name().rfind("silent", 0), 0u);
    ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 1000)));
    eng.AStart(int64_t(1) << 40);
    EXPECT_TRUE(TimeReaches(eng, 120));
}

// The silent device renders what the clock says is due, no more, and after a long stall catches
// up at most one second.
TEST(OfflineDevice, PacedByItsClock) {
    struct Counter : RenderTarget {
        int64_t frames = 0;
        void RenderOutput(float*, int n) override { frames += n; }
    } target;
    auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    OfflineDevice d(true, 44100, [&] { return t; });
    ASSERT_TRUE(d.Open(target));
    d.Resume();
    d.Pump();
    EXPECT_EQ(target.frames, 0);
    t += std::chrono::milliseconds(100);
    d.Pump();
    d.Pump();
    EXPECT_EQ(target.frames, 4410);
    t += std::chrono::seconds(5);
    d.Pump();
    EXPECT_EQ(target.frames, 4410 + 44100);
    d.Pause();
    t += std::chrono::seconds(1);
    d.Pump();
    EXPECT_EQ(target.frames, 4410 + 44100);
}

}  // namespace
}  // namespace nubo::test
