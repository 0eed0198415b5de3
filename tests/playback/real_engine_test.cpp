// The transport driving the real engine, rendered offline: loops land where the arrangement
// puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "arrangement/tracks.h"
#include "dispatch/input.h"
#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "platform/vkeys.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "startup/main_loop.h"
#include "support/fakes.h"
#include "support/programs.h"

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

    test::RealEngineProgram real(dir);
    Program& p = real.p;
    ASSERT_TRUE(p.library.Archives.Files[kMainArchive].Open(dir + "l_demo20"));
    SampleTable& st = p.library.Samples;
    st.Source[1] = kSourceMain;
    st.Offset[1] = 0;
    st.ByteLength[1] = int32_t(archive.size());
    st.Bars[1] = 1;
    PlaceSample(p, 0, 0, 1);        // bar 1
    PlaceSample(p, 5, 2 * 128, 1);  // bar 3
    p.start.EngineReady = 1;

    PlayInit(p, PlayStart::Normal);
    ASSERT_TRUE(p.transport.Playing);
    std::vector<float> out;
    std::vector<float> block(2 * 1024);
    while (p.transport.Playing && out.size() < size_t(2 * 6 * kBarFrames)) {
        real.engine.Render(block.data(), 1024);
        out.insert(out.end(), block.begin(), block.end());
        PlayUpdate(p, PlayPhase::Regular);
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

int firstSound(const std::vector<float>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f) return int(i);
    return -1;
}

// Which whole bars of a render hold sound ('x') or silence ('.').
std::string barPattern(const std::vector<float>& s) {
    std::string out;
    for (size_t b = 0; (b + 1) * kBarFrames <= s.size(); ++b) {
        double e = 0;
        for (size_t i = b * kBarFrames + 200; i < (b + 1) * kBarFrames - 200; ++i) e += s[i] * s[i];
        out += e > 1.0 ? 'x' : '.';
    }
    return out;
}

// The real engine under the transport buttons, driven by main-loop passes: tone in bars 9, 11,
// 13, 14 and 15 and a loop range over bars 9-11.
struct TransportSession {
    std::string dir = test::MakeTempDir();
    test::FakePlatform platform;
    std::unique_ptr<Engine> engine;
    test::RecordingGraphics gfx;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> p;

    TransportSession() {
        std::vector<uint8_t> archive = toneEntry();
        test::WriteFile(dir + "l_demo20", std::string(archive.begin(), archive.end()));
        engine = std::make_unique<Engine>(dir);
        p = std::make_unique<Program>(platform, *engine, gfx, dialogs);
        Program& q = *p;
        EXPECT_TRUE(q.library.Archives.Files[kMainArchive].Open(dir + "l_demo20"));
        q.library.Samples.Source[1] = kSourceMain;
        q.library.Samples.ByteLength[1] = int32_t(archive.size());
        q.library.Samples.Bars[1] = 1;
        q.start.EngineReady = 1;
        q.start.IntroRunning = false;
        q.start.ActivationComplete = true;
        q.screen.SceneMask = 1;
        const std::pair<int, int> buttons[] = {{29, kOnOffButton}, {35, kButton}, {37, kOnOffButton}, {39, kButton}};
        int x = 300;
        for (auto [obj, kind] : buttons) {
            ScreenObject& o = q.screen.Objects[size_t(obj)];
            o.Kind = int16_t(kind);
            o.Scenes = 1;
            o.Coords[0] = int16_t(x);
            o.Coords[1] = 10;
            o.Coords[8] = 40;
            o.Coords[9] = 30;
            x += 50;
        }
        q.screen.HighestObject = 400;
        for (int bar : {8, 10, 12, 13, 14}) PlaceSample(q, 0, bar * 128, 1);
        q.transport.LoopFirstBar = 9;
        q.transport.LoopLastBar = 11;
    }
    ~TransportSession() {
        p->library.Archives.Files[kMainArchive].Close();
        p.reset();
        engine.reset();
        test::RemoveTree(dir);
    }
    Program& operator*() { return *p; }
    Program* operator->() { return p.get(); }

    // Main-loop passes of 12 ms; while playing each renders 512 frames. Returns the left channel.
    std::vector<float> passes(int n) {
        std::vector<float> left, block(2 * 512);
        for (int i = 0; i < n; ++i) {
            platform.clock.now += 12;
            if (p->transport.Playing) {
                engine->Render(block.data(), 512);
                for (int k = 0; k < 512; ++k) left.push_back(block[size_t(2 * k)]);
            }
            MainLoopStep(*p);
        }
        return left;
    }
    // A 120 ms click with the pointer staying on the button; returns what was played meanwhile.
    std::vector<float> click(int obj) {
        const auto& c = p->screen.Objects[size_t(obj)].Coords;
        int x = c[0] + 5, y = c[1] + 5;
        platform.pointerX = x;
        platform.pointerY = y;
        FMouseDown(*p, 1, 0, x, y);
        std::vector<float> s = passes(10);
        FMouseUp(*p, 1, 0, x, y);
        return s;
    }
};

TEST(TransportWithRealEngine, PlayStartsAtTheRedBarAtOnceAndLoopsTheRange) {
    // The red bar stepped from bar 6 to bar 9 by three clicks; then the loop button or Space.
    // The loop plays the range 9-11 over and over; Space plays on from bar 9 to the end.
    struct Case { bool loop; const char* bars; };
    const Case kCases[] = {{true, "x.xx.xx.x"}, {false, "x.x.xxx"}};
    for (const Case& c : kCases) {
        TransportSession t;
        t->transport.RedBar = 5;
        for (int i = 0; i < 3; ++i) {
            t.click(39);
            t.passes(40);
        }
        EXPECT_EQ(t->transport.RedBar, 8);
        t.passes(100);  // the pointer rests on the button a while
        EXPECT_EQ(t->transport.RedBar, 8);
        std::vector<float> s;
        if (c.loop) {
            s = t.click(29);
        } else {
            Form_KeyDown(*t, vk::Space, 0);
        }
        ASSERT_TRUE(t->transport.Playing);
        std::vector<float> more = t.passes(9 * kBarFrames / 512 + 40);
        s.insert(s.end(), more.begin(), more.end());
        int first = firstSound(s);
        EXPECT_TRUE(first >= 0 && first < 512) << (c.loop ? "loop" : "play") << " starts at frame " << first;
        EXPECT_EQ(barPattern(s).substr(0, std::strlen(c.bars)), c.bars) << (c.loop ? "loop" : "play");
    }
}

}  // namespace
}  // namespace nubo
