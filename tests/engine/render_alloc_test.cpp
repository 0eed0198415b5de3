// The render side never allocates: the mixer rendered at several tempi and output rates, with
// tempo changes in mid-play, while this binary counts every malloc, calloc and realloc made on
// the rendering thread. The tempo converters are the part at risk: they keep fifos that grow on
// demand unless they were primed to full size before the render side got them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/take_writer.h"
#include "support/fakes.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NUBO_COUNT_ALLOCATIONS 0
#else
#define NUBO_COUNT_ALLOCATIONS 1
namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    if (counting) ++allocations;
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t n) {
    if (counting) ++allocations;
    return __libc_calloc(a, n);
}
void* realloc(void* p, size_t n) {
    if (counting) ++allocations;
    return __libc_realloc(p, n);
}
}
#endif

namespace nubo::test {
namespace {

TEST(RenderSide, AllocatesNothingAtAnyTempoOrRate) {
#if !NUBO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are the sanitizer's here";
#else
    const int64_t n = 44100 * 4;
    std::vector<int16_t> sound(size_t(n) * 2);
    for (int64_t f = 0; f < n; ++f)
        sound[size_t(f) * 2] = sound[size_t(f) * 2 + 1] = int16_t(9000 * std::sin(2 * M_PI * 330.0 * double(f) / 44100.0));
    auto pitchOf = [](int tempo) { return 315 * (tempo - 120); };
    const int blocks[] = {1, 37, 512, 4096, 300};
    for (int rate : {44100, 48000, 22050, 96000})
        for (int tempo : {20, 99, 155, 600}) {
            Mixer m;
            m.SetOutputRate(rate);
            Command c;
            c.kind = Command::Pitch;
            c.value = pitchOf(tempo);
            ASSERT_TRUE(m.Push(c));
            c = Command{};
            c.data = sound.data();
            c.frames = n;
            c.start = 0;
            c.end = n;
            ASSERT_TRUE(m.Push(c));
            c = Command{};
            c.kind = Command::Start;
            c.start = n;
            c.value = 1;
            ASSERT_TRUE(m.Push(c));
            std::vector<float> out(4096 * 2);
            long made = 0;
            for (int i = 0; i < 120; ++i) {
                if (i == 40 || i == 80) {  // in mid-play: to 140 and back
                    Command p;
                    p.kind = Command::Pitch;
                    p.value = pitchOf(i == 40 ? 140 : tempo);
                    ASSERT_TRUE(m.Push(p));
                }
                counting = true;
                m.Render(out.data(), blocks[i % 5]);
                counting = false;
                made += allocations;
                allocations = 0;
            }
            EXPECT_EQ(made, 0) << "rate " << rate << " tempo " << tempo;
        }
#endif
}

TEST(RenderSide, TheStudioVoiceAllocatesNothingWithEveryEffectOn) {
#if !NUBO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are the sanitizer's here";
#else
    const int64_t n = 44100;
    std::vector<int16_t> sound(size_t(n) * 2);
    for (int64_t f = 0; f < n; ++f)
        sound[size_t(f) * 2] = sound[size_t(f) * 2 + 1] = int16_t(9000 * std::sin(2 * M_PI * 330.0 * double(f) / 44100.0));
    const int blocks[] = {1, 37, 512, 4096, 300};
    for (int rate : {44100, 48000, 96000}) {
        Mixer m;
        m.SetOutputRate(rate);
        auto push = [&](Command::Kind kind, int param, int value) {
            Command c;
            c.kind = kind;
            c.track = int16_t(param);
            c.value = value;
            c.data = sound.data();
            c.frames = n;
            c.start = 1;
            ASSERT_TRUE(m.Push(c));
        };
        for (int p = kFilterLed; p <= kVolLed; ++p) push(Command::VoiceParam, p, 1);
        push(Command::VoiceLoad, 0, 0);
        std::vector<float> out(4096 * 2);
        long made = 0;
        for (int i = 0; i < 120; ++i) {
            // In mid-play: keys, a new echo time, a restart, a stop and a new start.
            if (i % 10 == 3) push(Command::VoiceParam, kTaste, i % 26);
            if (i % 10 == 5) push(Command::VoiceParam, kEchoTime, (i * 997) % 32768);
            if (i == 40) push(Command::VoiceRestart, 0, 0);
            if (i == 70) push(Command::VoiceStop, 0, 0);
            if (i == 80) push(Command::VoiceLoad, 0, 0);
            counting = true;
            m.Render(out.data(), blocks[i % 5]);
            counting = false;
            made += allocations;
            allocations = 0;
        }
        EXPECT_EQ(made, 0) << "rate " << rate;
    }
#endif
}

TEST(RenderSide, TheSequencerAllocatesNothingThroughCutsJumpsNewTablesAndItsLiveTake) {
#if !NUBO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are the sanitizer's here";
#else
    const int64_t n = 20000;
    std::vector<int16_t> sound(size_t(n) * 2);
    for (int64_t f = 0; f < n; ++f)
        sound[size_t(f) * 2] = sound[size_t(f) * 2 + 1] = int16_t(9000 * std::sin(2 * M_PI * 330.0 * double(f) / 44100.0));
    const int blocks[] = {1, 37, 512, 4096, 300};
    const std::string dir = MakeTempDir();
    for (int rate : {44100, 48000, 96000}) {
        Mixer m;
        m.SetOutputRate(rate);
        TakeWriter take;
        ASSERT_TRUE(take.Start(dir + "take" + std::to_string(rate) + ".wav", rate));
        m.SetVoiceTake(&take);
        auto push = [&](Command::Kind kind, int index, int value, bool data = true) {
            Command c;
            c.kind = kind;
            c.track = int16_t(index);
            c.value = value;
            c.data = data ? sound.data() : nullptr;
            c.frames = data ? n : 0;
            c.start = 1;
            ASSERT_TRUE(m.Push(c));
        };
        for (int i = 0; i < 64; ++i) push(Command::VoiceStep, i, 1 + (i * 7) % 18);
        push(Command::VoiceStep, 64, 4);
        for (int p = kFilterLed; p <= kVolLed; ++p) push(Command::VoiceParam, p, 1);
        push(Command::VoiceMatrixMode, 0, 0);
        push(Command::VoiceLoad, 0, 0);
        push(Command::VoiceTake, 0, 1);
        std::vector<float> out(4096 * 2);
        long made = 0;
        for (int i = 0; i < 160; ++i) {
            // In mid-play: new steps and scale, jumps, the sound gone and back, a stop and a restart.
            if (i % 10 == 2) push(Command::VoiceStep, i % 64, i % 19);
            if (i % 10 == 4) push(Command::VoiceStep, 65, i % 20 == 4);
            if (i % 10 == 6) push(Command::VoicePlayMatrix, 0, i % 65);
            if (i == 50) push(Command::VoiceLoad, 0, 0, false);
            if (i == 60) push(Command::VoiceLoad, 0, 0);
            if (i == 100) push(Command::VoiceStop, 0, 0);
            if (i == 110) push(Command::VoiceMatrixMode, 0, 0);
            if (i == 111) push(Command::VoiceRestart, 0, 0);
            counting = true;
            m.Render(out.data(), blocks[i % 5]);
            counting = false;
            made += allocations;
            allocations = 0;
        }
        EXPECT_EQ(made, 0) << "rate " << rate;
        push(Command::VoiceTake, 0, 0);
        m.Render(out.data(), 1);
        EXPECT_GT(take.Finish().frames, 0);
    }
    RemoveTree(dir);
#endif
}

TEST(RenderSide, TheTimeStretchAndMetronomeAllocateNothing) {
#if !NUBO_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are the sanitizer's here";
#else
    const int64_t n = 44100;
    std::vector<int16_t> sound(size_t(n) * 2), click(400, 0);
    for (int64_t f = 0; f < n; ++f)
        sound[size_t(f) * 2] = sound[size_t(f) * 2 + 1] = int16_t(9000 * std::sin(2 * M_PI * 330.0 * double(f) / 44100.0));
    click[0] = click[1] = 12000;
    const int blocks[] = {1, 37, 512, 4096, 300};
    for (auto kind : {StretchStage::Kind::Faster, StretchStage::Kind::Finer})
        for (int rate : {44100, 48000}) {
            Mixer m;
            m.SetOutputRate(rate);
            m.Voice().SetStretchKind(kind);
            auto push = [&](Command::Kind k, int param, int value) {
                Command c;
                c.kind = k;
                c.track = int16_t(param);
                c.value = value;
                c.data = k == Command::VoiceClick ? click.data() : sound.data();
                c.frames = k == Command::VoiceClick ? 200 : n;
                c.start = 1;
                ASSERT_TRUE(m.Push(c));
            };
            push(Command::VoiceClick, 0, 0);
            push(Command::VoiceParam, kStretchRegler, 14043);
            push(Command::VoiceParam, kStretchMode, 1);
            push(Command::VoiceParam, kMetroStart, 140);
            push(Command::VoiceLoad, 0, 0);
            std::vector<float> out(4096 * 2);
            long made = 0;
            for (int i = 0; i < 120; ++i) {
                // In mid-play: the target slider swept from end to end, the metronome's tempo
                // with it, a restart, the loop switched off and on, a stop and a new start.
                if (i % 4 == 1) push(Command::VoiceParam, kStretchRegler, 5462 + (i * 613) % 27000);
                if (i % 8 == 2) push(Command::VoiceParam, kMetroStart, 93 + i);
                if (i == 30) push(Command::VoiceRestart, 0, 0);
                if (i == 50) push(Command::VoiceParam, kLoopMode, 0);
                if (i == 60) push(Command::VoiceParam, kLoopMode, 1);
                if (i == 70) push(Command::VoiceStop, 0, 0);
                if (i == 80) push(Command::VoiceLoad, 0, 0);
                counting = true;
                m.Render(out.data(), blocks[i % 5]);
                counting = false;
                made += allocations;
                allocations = 0;
            }
            EXPECT_EQ(made, 0) << (kind == StretchStage::Kind::Finer ? "R3" : "R2") << " at " << rate;
        }
#endif
}

}  // namespace
}  // namespace nubo::test
