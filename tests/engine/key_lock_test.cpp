// Key lock: the tempo stretches time instead of resampling, so the mix keeps its key; the bytes do
// not depend on the block split, a change in mid-play glides, and with the switch off nothing changes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace nubo::test {
namespace {

constexpr int64_t kBar = 75600;  // four beats at 140 BPM
constexpr int64_t kGap = 4410;   // silence closing each bar, so that its start can be found
constexpr double kTone = 441.0;

// One bar of the loop: the tone, then the gap.
struct ToneLoop : Archive {
    int entry;
    ToneLoop() {
        std::vector<int16_t> v(size_t(kBar) * 2, 0);
        for (int64_t f = 0; f < kBar - kGap; ++f)
            v[size_t(f) * 2] = v[size_t(f) * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * kTone * double(f) / 44100.0));
        entry = Add(v);
        Map();
    }
};

std::vector<int16_t> play(const ToneLoop& a, int tempo, bool keyLock, int bars, int64_t frames, int block) {
    Engine eng("");
    Unity(eng);
    eng.SetKeyLock(keyLock);
    eng.ASetPitch(315 * (tempo - 120));
    for (int b = 0; b < bars; ++b) EXPECT_TRUE(eng.APlay(Piece(a, a.entry, 0, b * kBar, kBar)));
    eng.AStart(int64_t(1) << 40);
    return RenderPcm(eng, frames, block);
}

std::vector<float> leftOf(const std::vector<int16_t>& v, int64_t from, int64_t to) {
    std::vector<float> x;
    for (int64_t f = from; f < to; ++f) x.push_back(float(v[size_t(f) * 2]) / 32768.0f);
    return x;
}

// Where each bar's tone begins: the first loud frame after a quiet stretch.
std::vector<int64_t> barStarts(const std::vector<int16_t>& v) {
    std::vector<int64_t> at;
    int64_t quiet = 2000;
    for (size_t f = 0; f < v.size() / 2; ++f) {
        bool loud = std::abs(int(v[f * 2])) > 2000;
        if (loud && quiet >= 2000) at.push_back(int64_t(f));
        quiet = loud ? 0 : quiet + 1;
    }
    return at;
}

TEST(KeyLock, EveryTempoKeepsThePitchAndTheBarLength) {
    ToneLoop a;
    const int bars = 4;
    for (int tempo : {120, 140, 155, 160}) {
        const double bar = double(kBar) * 140.0 / tempo;
        auto out = play(a, tempo, true, bars, int64_t(bar * bars) + 8000, 512);
        auto starts = barStarts(out);
        ASSERT_EQ(starts.size(), size_t(bars)) << "tempo " << tempo;
        for (int b = 0; b < bars; ++b) {
            // The tone keeps its key (within 5 cents) in every bar ...
            int64_t from = starts[size_t(b)] + 4000;
            double hz = PeakHz(leftOf(out, from, from + 32768), 44100);
            EXPECT_LT(std::fabs(1200.0 * std::log2(hz / kTone)), 5.0) << "tempo " << tempo << " bar " << b << ": " << hz << " Hz";
            // ... and every bar starts where the tempo puts it, without drifting.
            EXPECT_NEAR(double(starts[size_t(b)] - starts[0]), b * bar, 64.0) << "tempo " << tempo << " bar " << b;
        }
        EXPECT_LT(starts[0], 512) << "tempo " << tempo << ": the stretcher's delay is taken out";
    }
}

TEST(KeyLock, TheBytesDoNotDependOnTheBlockSplit) {
    ToneLoop a;
    std::vector<int16_t> first;
    for (int block : kBlocks) {
        auto out = play(a, 155, true, 2, 60000, block);
        if (first.empty())
            first = out;
        else
            ASSERT_TRUE(out == first) << "block " << block;
    }
}

// Tempo changes and the switch itself in mid-play cross-fade: the same bytes at any block size,
// no dip in level, no jump between neighbours larger than the tone makes.
TEST(KeyLock, ChangesInMidPlayGlideWithoutAGapOrAClick) {
    ToneLoop a;
    struct Step {
        int tempo;
        bool keyLock;
        int64_t frames;
    };
    const Step steps[] = {{155, true, 15000}, {120, true, 15000}, {160, true, 15000}, {160, false, 10000}, {140, true, 10000}};
    std::vector<int16_t> first;
    for (int block : kBlocks) {
        Engine eng("");
        Unity(eng);
        ASSERT_TRUE(eng.APlay(Piece(a, a.entry, 0, 0, kBar)));
        eng.AStart(int64_t(1) << 40);
        std::vector<int16_t> out;
        for (const Step& s : steps) {
            eng.SetKeyLock(s.keyLock);
            eng.ASetPitch(315 * (s.tempo - 120));
            auto part = RenderPcm(eng, s.frames, block);
            out.insert(out.end(), part.begin(), part.end());
        }
        const int64_t total = int64_t(out.size() / 2);
        int64_t peak = 0;
        for (int64_t f = 0; f < total; ++f) peak = std::max<int64_t>(peak, std::abs(out[size_t(f) * 2]));
        ASSERT_GT(peak, 7000);
        for (int64_t w = 1000; w + 150 <= total; w += 50) {
            int64_t m = 0;
            for (int64_t f = w; f < w + 150; ++f) m = std::max<int64_t>(m, std::abs(out[size_t(f) * 2]));
            // (Switching the key lock blends two pitches for a moment: they beat a little.)
            ASSERT_GT(m, peak * 70 / 100) << "block " << block << " frame " << w;
        }
        // The fastest the tone gets (160 BPM unlocked) makes this step at most.
        for (int64_t f = 1; f < total; ++f)
            ASSERT_LE(std::abs(out[size_t(f) * 2] - out[size_t(f) * 2 - 2]), 2 * M_PI * 504.0 / 44100.0 * peak * 1.15)
                << "block " << block << " frame " << f;
        if (first.empty())
            first = out;
        else
            ASSERT_TRUE(out == first) << "block " << block;
    }
}

TEST(KeyLock, SwitchedOffTheMixIsResampledAsBefore) {
    ToneLoop a;
    for (int tempo : {140, 155}) {
        auto never = play(a, tempo, false, 1, 40000, 512);
        Engine eng("");
        Unity(eng);
        eng.SetKeyLock(true);
        eng.ASetPitch(315 * (tempo - 120));
        eng.SetKeyLock(false);
        ASSERT_TRUE(eng.APlay(Piece(a, a.entry, 0, 0, kBar)));
        eng.AStart(int64_t(1) << 40);
        EXPECT_TRUE(RenderPcm(eng, 40000, 512) == never) << "tempo " << tempo;
        // And on, it is not: the stretcher is in the path.
        EXPECT_FALSE(play(a, tempo, true, 1, 40000, 512) == never) << "tempo " << tempo;
    }
}

}  // namespace
}  // namespace nubo::test
