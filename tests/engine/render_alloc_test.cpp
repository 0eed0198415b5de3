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
// Outside sanitizer builds the binary defines its own malloc, calloc and realloc, which replace
// the C library's for the whole process; under a sanitizer these definitions are left out and
// every test below skips.
#define NUBO_COUNT_ALLOCATIONS 1
namespace {
// Thread-local, so only calls made on the thread that set the flag are counted; anything gtest or
// other threads allocate while the flag is off goes uncounted.
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace
extern "C" {
// glibc's own allocator entry points; the replacements forward to these, since calling malloc from
// inside malloc would call itself.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
// Operator new in libstdc++ reaches malloc, so C++ allocations are counted too; free is not
// replaced, so releasing memory is not counted.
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
    // Maps a tempo to the value cmd::Pitch takes: 120 gives 0, 20 gives -31500, 140 gives 6300 and
    // 600 gives 151200.
    auto pitchOf = [](int tempo) { return 315 * (tempo - 120); };
    // Block sizes cycle with i % 5, from a single frame up to 4096, the most that `out` (4096
    // stereo frames) holds.
    const int blocks[] = {1, 37, 512, 4096, 300};
    for (bool keyLock : {false, true})
    for (int rate : {44100, 48000, 22050, 96000})
        for (int tempo : {20, 99, 155, 600}) {
            // A fresh mixer per case; the pushes that set it up run before counting starts, so any
            // allocation they cause is allowed.
            Mixer m;
            m.SetOutputRate(rate);
            ASSERT_TRUE(m.Push(cmd::Pitch{pitchOf(tempo), nullptr, keyLock}));
            cmd::Play piece;
            piece.data = sound.data();
            piece.frames = n;
            piece.start = 0;
            piece.end = n;
            ASSERT_TRUE(m.Push(piece));
            ASSERT_TRUE(m.Push(cmd::Start{n, 1}));
            std::vector<float> out(4096 * 2);
            long made = 0;
            for (int i = 0; i < 120; ++i) {
                // The pushes themselves happen with counting off; what is counted is the render
                // that applies the new tempo, where a converter that grows its fifo would show.
                if (i == 40 || i == 80) {  // in mid-play: to 140 and back
                    ASSERT_TRUE(m.Push(cmd::Pitch{pitchOf(i == 40 ? 140 : tempo), nullptr, keyLock}));
                }
                // Counting is on only around Render, and the per-block count is added to `made`
                // and reset, so one total covers all 120 blocks.
                counting = true;
                m.Render(out.data(), blocks[i % 5]);
                counting = false;
                made += allocations;
                allocations = 0;
            }
            EXPECT_EQ(made, 0) << "rate " << rate << " tempo " << tempo << " key lock " << keyLock;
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
        // An ASSERT inside the lambda returns only from the lambda: a failed push is recorded and
        // the loop goes on.
        auto push = [&](const Command& c) { ASSERT_TRUE(m.Push(c)); };
        const cmd::VoiceLoad load{sound.data(), n, 2, 1};
        // Sets each parameter whose value lies between kFilterLed and kVolLed, both included, to
        // 1.
        for (int p = kFilterLed; p <= kVolLed; ++p) push(cmd::VoiceSet{VoiceParam(p), 1});
        push(load);
        std::vector<float> out(4096 * 2);
        long made = 0;
        for (int i = 0; i < 120; ++i) {
            // In mid-play: keys, a new echo time, a restart, a stop and a new start.
            if (i % 10 == 3) push(cmd::VoiceSet{kTaste, i % 26});
            // Echo times spread over 0 to 32767: i = 5 gives 4985, i = 15 gives 14955.
            if (i % 10 == 5) push(cmd::VoiceSet{kEchoTime, (i * 997) % 32768});
            if (i == 40) push(cmd::VoiceRestart{});
            if (i == 70) push(cmd::VoiceStop{});
            if (i == 80) push(load);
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
        // The take is opened before counting, so opening the file and its buffers is not charged
        // to the render side.
        TakeWriter take;
        ASSERT_TRUE(take.Start(dir + "take" + std::to_string(rate) + ".wav", rate));
        m.SetVoiceTake(&take);
        auto push = [&](const Command& c) { ASSERT_TRUE(m.Push(c)); };
        // `gone` carries no data and zero frames, for the sound vanishing in mid-play.
        const cmd::VoiceLoad load{sound.data(), n, 2, 1}, gone{nullptr, 0, 2, 1};
        // Steps 0 to 63 get values 1 to 18, e.g. step 3 gets 1 + 21 % 18 = 4; step 64 is set to 4.
        for (int i = 0; i < 64; ++i) push(cmd::VoiceStep{i, 1 + (i * 7) % 18});
        push(cmd::VoiceStep{64, 4});
        for (int p = kFilterLed; p <= kVolLed; ++p) push(cmd::VoiceSet{VoiceParam(p), 1});
        push(cmd::VoiceMatrixMode{});
        push(load);
        push(cmd::VoiceTake{true, 1});
        std::vector<float> out(4096 * 2);
        long made = 0;
        for (int i = 0; i < 160; ++i) {
            // In mid-play: new steps and scale, jumps, the sound gone and back, a stop and a restart.
            if (i % 10 == 2) push(cmd::VoiceStep{i % 64, i % 19});
            // Step 65 alternates: 1 at i = 4, 24, 44 and 0 at i = 14, 34, 54.
            if (i % 10 == 4) push(cmd::VoiceStep{65, i % 20 == 4});
            // Matrix positions 6, 16, ..., 56, then wrapping past 64: i = 66 gives 1.
            if (i % 10 == 6) push(cmd::VoicePlayMatrix{i % 65});
            if (i == 50) push(gone);
            if (i == 60) push(load);
            if (i == 100) push(cmd::VoiceStop{});
            if (i == 110) push(cmd::VoiceMatrixMode{});
            if (i == 111) push(cmd::VoiceRestart{});
            counting = true;
            m.Render(out.data(), blocks[i % 5]);
            counting = false;
            made += allocations;
            allocations = 0;
        }
        EXPECT_EQ(made, 0) << "rate " << rate;
        // After the counted blocks: the take is switched off and one more frame rendered so the
        // mixer acts on the command, then Finish must report frames, proving the live take really
        // received audio.
        push(cmd::VoiceTake{false, 1});
        m.Render(out.data(), 1);
        EXPECT_GT(take.Finish().frames, 0);
    }
    // One folder holds the takes of all three rates and is removed once at the end.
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
    // A single impulse on both sides of the first frame, then silence; 400 samples are the 200
    // stereo frames given to VoiceClick.
    click[0] = click[1] = 12000;
    const int blocks[] = {1, 37, 512, 4096, 300};
    // Both stretch kinds at two rates; the failure message names them R2 for Faster and R3 for
    // Finer.
    for (auto kind : {StretchStage::Kind::Faster, StretchStage::Kind::Finer})
        for (int rate : {44100, 48000}) {
            Mixer m;
            m.SetOutputRate(rate);
            m.Voice().SetStretchKind(kind);
            auto push = [&](const Command& c) { ASSERT_TRUE(m.Push(c)); };
            const cmd::VoiceLoad load{sound.data(), n, 2, 1};
            push(cmd::VoiceClick{click.data(), 200, 2});
            push(cmd::VoiceSet{kStretchRegler, 14043});
            push(cmd::VoiceSet{kStretchMode, 1});
            push(cmd::VoiceSet{kMetroStart, 140});
            push(load);
            std::vector<float> out(4096 * 2);
            long made = 0;
            for (int i = 0; i < 120; ++i) {
                // In mid-play: the target slider swept from end to end, the metronome's tempo
                // with it, a restart, the loop switched off and on, a stop and a new start.
                if (i % 4 == 1) push(cmd::VoiceSet{kStretchRegler, 5462 + (i * 613) % 27000});
                // Metronome tempi 95, 103, 111 and so on, one every eight blocks.
                if (i % 8 == 2) push(cmd::VoiceSet{kMetroStart, 93 + i});
                if (i == 30) push(cmd::VoiceRestart{});
                // The loop is off from block 50 to 59, so the voice can reach the sound's end
                // before looping resumes at 60.
                if (i == 50) push(cmd::VoiceSet{kLoopMode, 0});
                if (i == 60) push(cmd::VoiceSet{kLoopMode, 1});
                if (i == 70) push(cmd::VoiceStop{});
                if (i == 80) push(load);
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
