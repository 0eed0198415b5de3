// The same pieces give the same bits: however the transport happened to queue them (which depends
// on how far a busy machine got before it asked for more), and whatever floating-point
// environment the rendering thread was left in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "engine_fixture.h"

namespace nubo::test {
namespace {

constexpr int64_t kFrames = 20000;

struct Placed {
    int entry, track;
    int64_t zeit, dauer, sprung;
    int gain;
};

// Seven overlapping pieces on five tracks at gains and volumes that make every sum round.
const Placed kPieces[] = {
    {0, 0, 0, 12000, 0, 301},    {1, 1, 1000, 15000, 200, 199}, {2, 2, 2500, 9000, 0, 277},
    {3, 3, 3000, 14000, 50, 333}, {4, 4, 100, 16000, 0, 251},   {0, 1, 16000, 4000, 300, 199},
    {2, 0, 12000, 8000, 10, 313},
};

std::vector<float> render(const Archive& a, const std::vector<int>& order, int tempo) {
    Engine eng("");
    eng.ALautSet(30011);
    for (int t = 0; t < 17; ++t) eng.RWaveParam(WaveParam::TrackVolume, t, 20011 + 977 * t);
    eng.ASetPitch((tempo - 120) * 315);
    for (int i : order) {
        const Placed& p = kPieces[size_t(i)];
        EXPECT_TRUE(eng.APlay(Piece(a, p.entry, p.track, p.zeit, p.dauer, p.sprung, p.gain)));
    }
    eng.AStart(int64_t(1) << 40);
    std::vector<float> out(size_t(kFrames) * 2);
    for (int64_t done = 0; done < kFrames;) {
        int n = int(std::min<int64_t>(1000, kFrames - done));
        eng.Render(out.data() + done * 2, n);
        done += n;
    }
    return out;
}

// Where two renders first differ in their bits, or "".
std::string firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "sample %zu: %.9g, expected %.9g", i, double(a[i]), double(b[i]));
            return text;
        }
    return "";
}

struct Sounds : Archive {
    Sounds() {
        for (uint32_t seed = 1; seed <= 5; ++seed) Add(Noise(20000, 30000, seed));
        Map();
    }
};

TEST(Determinism, TheMixDoesNotDependOnTheOrderPiecesArrivedIn) {
    Sounds a;
    std::vector<int> inOrder(std::size(kPieces));
    std::iota(inOrder.begin(), inOrder.end(), 0);
    const std::vector<std::vector<int>> orders = {
        {6, 5, 4, 3, 2, 1, 0}, {3, 0, 6, 1, 4, 2, 5}, {1, 0, 3, 2, 5, 4, 6}};
    for (int tempo : {140, 155}) {
        const std::vector<float> reference = render(a, inOrder, tempo);
        float peak = 0;
        for (float v : reference) peak = std::max(peak, std::fabs(v));
        ASSERT_GT(peak, 0.1f);
        for (const std::vector<int>& order : orders)
            EXPECT_EQ(firstDifference(render(a, order, tempo), reference), "")
                << "tempo " << tempo << ", pieces queued as " << ::testing::PrintToString(order);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// A thread left flushing denormals to zero and rounding towards zero (a library built with
// -ffast-math does the first as it loads) renders what any other thread does.
TEST(Determinism, TheMixDoesNotDependOnTheCallersFloatingPointEnvironment) {
    Sounds a;
    std::vector<int> order(std::size(kPieces));
    std::iota(order.begin(), order.end(), 0);
    for (int tempo : {140, 155}) {
        const std::vector<float> reference = render(a, order, tempo);
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040 | 0x6000);  // flush to zero, denormals are zero, round towards zero
        const std::vector<float> changed = render(a, order, tempo);
        std::vector<int16_t> pcm(changed.size()), want(changed.size());
        ToPcm16(changed.data(), pcm.data(), changed.size());
        const unsigned during = _mm_getcsr();
        _mm_setcsr(saved);
        ToPcm16(reference.data(), want.data(), reference.size());
        EXPECT_EQ(during, saved | 0x8040 | 0x6000) << "the caller's environment is given back";
        EXPECT_EQ(firstDifference(changed, reference), "") << "tempo " << tempo;
        EXPECT_TRUE(pcm == want) << "tempo " << tempo << ": the 16-bit conversion rounds as it always does";
    }
}
#endif

}  // namespace
}  // namespace nubo::test
