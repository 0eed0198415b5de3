// The mixer's physics, checked on offline renders across block sizes: where a piece lands, how
// long it lasts, gains, stereo modes, cancellation, the play limit, tempo and the limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine_fixture.h"

namespace nubo::test {
namespace {

constexpr int kRamp = Mixer::kRamp;

int16_t L(const std::vector<int16_t>& v, int64_t f) { return v[size_t(f) * 2]; }
int16_t R(const std::vector<int16_t>& v, int64_t f) { return v[size_t(f) * 2 + 1]; }

TEST(Mixing, APieceLandsAtItsByteAndLastsDauer) {
    Archive a;
    int e = a.Add(Noise(3000));
    a.Map();
    const auto& s = a.entries[0].pcm;
    struct Case {
        int64_t zeit, dauer, sprung;
        int64_t from, first, end;  // expected: source frame at `first`, output span [first, end)
        bool fadeIn, fadeOut;
    };
    const Case cases[] = {
        {1000, 3000, 0, 0, 1000, 4000, false, false},   // whole sample, exact
        {500, 1200, 0, 0, 500, 1700, false, true},      // cut short: ramps out
        {0, 1500, 700, 700, 0, 1500, true, true},       // skipped in and cut
        {250, 0, 2000, 2000, 250, 1250, true, false},   // Dauer 0: to the sample's end
        {4000, 5000, 0, 0, 4000, 7000, false, false},   // longer than the sample: its own end
    };
    for (const Case& c : cases)
        for (int block : kBlocks) {
            Engine eng("");
            Unity(eng);
            ASSERT_TRUE(eng.APlay(Piece(a, e, 3, c.zeit, c.dauer, c.sprung)));
            eng.AStart(int64_t(1) << 40);
            auto out = RenderPcm(eng, 8000, block);
            std::string what = "zeit " + std::to_string(c.zeit) + " block " + std::to_string(block);
            for (int64_t f = 0; f < 8000; ++f) {
                if (f < c.first || f >= c.end) {
                    ASSERT_EQ(L(out, f), 0) << what << " frame " << f;
                    ASSERT_EQ(R(out, f), 0) << what << " frame " << f;
                    continue;
                }
                int64_t src = c.from + f - c.first;
                bool ramp = (c.fadeIn && f < c.first + kRamp) || (c.fadeOut && f >= c.end - kRamp);
                if (!ramp) {
                    ASSERT_EQ(L(out, f), L(s, src)) << what << " frame " << f;
                    ASSERT_EQ(R(out, f), R(s, src)) << what << " frame " << f;
                } else {
                    ASSERT_LE(std::abs(L(out, f)), std::abs(L(s, src))) << what << " frame " << f;
                    ASSERT_LE(std::abs(R(out, f)), std::abs(R(s, src))) << what << " frame " << f;
                }
                // The ramps reach (nearly) silence at the cut.
                if ((c.fadeIn && f == c.first) || (c.fadeOut && f == c.end - 1)) {
                    ASSERT_LE(std::abs(L(out, f)), std::abs(L(s, src)) / kRamp + 1) << what << " frame " << f;
                }
            }
        }
}

TEST(Mixing, ByteNotOnAFrameLandsOnTheFrameBelowAndNeighboursMeet) {
    // Two pieces meeting at an odd byte (a tick is 2362.5 bytes) tile without gap or overlap.
    Archive a;
    auto dc = std::vector<int16_t>(2 * 5000, 4000);
    int e = a.Add(dc);
    a.Map();
    Engine eng("");
    Unity(eng);
    PlayRequest first = Piece(a, e, 0, 0, 0);
    first.zeitpos = 4001;
    first.Dauer = 7087 - 4001;  // ends at byte 7087
    PlayRequest second = Piece(a, e, 0, 0, 0);
    second.zeitpos = 7087;
    second.Dauer = 4000;
    ASSERT_TRUE(eng.APlay(first));
    ASSERT_TRUE(eng.APlay(second));
    eng.AStart(int64_t(1) << 40);
    auto out = RenderPcm(eng, 4000, 64);
    EXPECT_EQ(L(out, 999), 0);
    EXPECT_EQ(L(out, 1000), 4000);  // byte 4001 -> frame 1000
    // first: frames [1000, 1771) ramped out at its end; second starts at 1771 at full level
    EXPECT_LT(L(out, 1770), 4000);
    EXPECT_EQ(L(out, 1771), 4000);
    EXPECT_EQ(L(out, 2770 - kRamp), 4000);
    EXPECT_LT(L(out, 2770), 4000);
    EXPECT_EQ(L(out, 2771), 0);
}

TEST(Mixing, GainVolumeAndMasterScale) {
    Archive a;
    int e = a.Add(Noise(2000, 12000));
    a.Map();
    const auto& s = a.entries[0].pcm;
    struct Case {
        int gain, volume, master;
    };
    const Case cases[] = {{256, 32767, 32767}, {128, 32767, 32767}, {512, 16384, 32767},
                          {256, 26214, 26214}, {64, 32767, 8192},   {256, 0, 32767}};
    for (const Case& c : cases)
        for (int block : kBlocks) {
            Engine eng("");
            eng.ALautSet(c.master);
            eng.RWaveParam(WaveParam::TrackVolume, 7, c.volume);
            ASSERT_TRUE(eng.APlay(Piece(a, e, 7, 0, 2000, 0, c.gain)));
            eng.AStart(int64_t(1) << 40);
            auto out = RenderPcm(eng, 2000, block);
            double k = c.gain / 256.0 * c.volume / 32767.0 * c.master / 32767.0;
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], s[i] * k, 1.0) << "gain " << c.gain << " volume " << c.volume << " sample " << i;
        }
}

TEST(Mixing, StereoModesRoute) {
    Archive a;
    int e = a.Add(Noise(1500));
    a.Map();
    const auto& s = a.entries[0].pcm;
    struct Case {
        int mode;
        bool left, right;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const Case& c : cases)
        for (int block : kBlocks) {
            Engine eng("");
            Unity(eng);
            eng.AMitte(5, c.mode);
            ASSERT_TRUE(eng.APlay(Piece(a, e, 5, 0, 1500)));
            eng.AStart(int64_t(1) << 40);
            auto out = RenderPcm(eng, 1500, block);
            for (int64_t f = 0; f < 1500; ++f) {
                ASSERT_EQ(L(out, f), c.left ? L(s, f) : 0) << "mode " << c.mode << " frame " << f;
                ASSERT_EQ(R(out, f), c.right ? R(s, f) : 0) << "mode " << c.mode << " frame " << f;
            }
        }
}

TEST(Mixing, APiecePlusItsInverseCancels) {
    Archive a;
    int e = a.Add(Noise(4000, 20000, 7));
    int inv = a.Add(Inverse(a.entries[0].pcm));
    a.Map();
    for (int tempo : {140, 155})
        for (int block : kBlocks) {
            Engine eng("");
            eng.ASetPitch(315 * (tempo - 120));
            // Same cuts on two tracks, so the ramps match too.
            ASSERT_TRUE(eng.APlay(Piece(a, e, 2, 100, 2500, 300)));
            ASSERT_TRUE(eng.APlay(Piece(a, inv, 9, 100, 2500, 300)));
            eng.AStart(int64_t(1) << 40);
            auto out = RenderPcm(eng, 4000, block);
            for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "tempo " << tempo << " sample " << i;
        }
}

TEST(Mixing, ThePlayLimitHoldsPlaybackAndAPosReleasesIt) {
    Archive a;
    int e = a.Add(Noise(4000));
    a.Map();
    const auto& s = a.entries[0].pcm;
    for (int block : kBlocks) {
        Engine eng("");
        Unity(eng);
        ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 4000)));
        eng.AStart(1500 * 4);
        auto held = RenderPcm(eng, 3000, block);
        EXPECT_EQ(eng.AGetTime(EngineClock::Mix), 1500 * 10 / 441);
        for (int64_t f = 0; f < 3000; ++f) ASSERT_EQ(L(held, f), f < 1500 ? L(s, f) : 0) << "block " << block << " frame " << f;
        eng.APos(1000 * 4);  // a lower limit changes nothing
        eng.APos(2500 * 4);
        auto more = RenderPcm(eng, 2000, block);
        for (int64_t f = 0; f < 2000; ++f)
            ASSERT_EQ(L(more, f), f < 1000 ? L(s, 1500 + f) : 0) << "block " << block << " frame " << f;
        EXPECT_EQ(eng.AGetTime(EngineClock::Mix), 2500 * 10 / 441);
    }
}

// Frames between the first and the last sample louder than a whisper.
int64_t SoundingSpan(const std::vector<int16_t>& v) {
    int64_t first = -1, last = -1;
    for (int64_t f = 0; f < int64_t(v.size() / 2); ++f)
        if (std::abs(L(v, f)) > 200) {
            if (first < 0) first = f;
            last = f;
        }
    return first < 0 ? 0 : last - first + 1;
}

// Cycles per second of the left channel, from rising zero crossings in the middle of the sound.
double Frequency(const std::vector<int16_t>& v, int64_t from, int64_t to) {
    int64_t firstCross = -1, lastCross = -1, crossings = 0;
    for (int64_t f = from + 1; f < to; ++f)
        if (L(v, f - 1) < 0 && L(v, f) >= 0) {
            if (firstCross < 0) firstCross = f;
            lastCross = f;
            ++crossings;
        }
    return crossings < 2 ? 0 : double(crossings - 1) * 44100.0 / double(lastCross - firstCross);
}

TEST(Mixing, TempoChangesLengthAndPitchOfTheWholeMix) {
    Archive a;
    const int64_t n = 44100;
    std::vector<int16_t> sine(size_t(n) * 2);
    for (int64_t f = 0; f < n; ++f) sine[size_t(f) * 2] = sine[size_t(f) * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * 441.0 * double(f) / 44100.0));
    int e = a.Add(sine);
    a.Map();
    for (int tempo : {120, 140, 155, 160}) {
        std::vector<int16_t> first;
        for (int block : kBlocks) {
            Engine eng("");
            Unity(eng);
            eng.ASetPitch(315 * (tempo - 120));
            eng.RWaveParam(WaveParam::TrackVolume, 0, 20000);  // a volume change before start, applied at once
            ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, n)));
            eng.AStart(int64_t(1) << 40);
            auto out = RenderPcm(eng, n * 140 / 120 + 4000, block);
            double expected = double(n) * 140.0 / tempo;
            EXPECT_NEAR(double(SoundingSpan(out)), expected, 64) << "tempo " << tempo;
            EXPECT_NEAR(Frequency(out, 2000, int64_t(expected) - 2000), 441.0 * tempo / 140.0, 0.5) << "tempo " << tempo;
            // The same bytes whatever the block size.
            if (first.empty())
                first = out;
            else
                ASSERT_TRUE(out == first) << "tempo " << tempo << " block " << block;
        }
    }
}

// A tempo change in mid-play cross-fades to the new rate: the same bytes at any block size, the
// right pitch on each side, and no dip or jump where the converters hand over.
TEST(Mixing, ATempoChangeInMidPlayGlidesAcrossWithoutAGap) {
    Archive a;
    const int64_t n = 120000;
    std::vector<int16_t> sine(size_t(n) * 2);
    for (int64_t f = 0; f < n; ++f) sine[size_t(f) * 2] = sine[size_t(f) * 2 + 1] = int16_t(8000 * std::sin(2 * M_PI * 441.0 * double(f) / 44100.0));
    int e = a.Add(sine);
    a.Map();
    // Output frames at each tempo, in order: on at 140 (no converter), then 155, 120 and back to 140.
    const int tempos[] = {140, 155, 120, 140};
    const int64_t spans[] = {22050, 22050, 22050, 11025};
    std::vector<int16_t> first;
    for (int block : kBlocks) {
        Engine eng("");
        Unity(eng);
        ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, n)));
        eng.AStart(int64_t(1) << 40);
        std::vector<int16_t> out;
        for (int i = 0; i < 4; ++i) {
            eng.ASetPitch(315 * (tempos[i] - 120));
            auto part = RenderPcm(eng, spans[i], block);
            out.insert(out.end(), part.begin(), part.end());
        }
        int64_t at = 0, peak = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Frequency(out, at + 2000, at + spans[i] - 2000), 441.0 * tempos[i] / 140.0, 0.5)
                << "block " << block << " tempo " << tempos[i];
            at += spans[i];
        }
        for (int64_t f = 0; f < 2000; ++f) peak = std::max<int64_t>(peak, std::abs(L(out, f)));
        ASSERT_GT(peak, 7000);
        // Every 150 frames (more than a period at the lowest pitch) reaches nearly the full level,
        // and no step between neighbours is larger than the fastest sine here makes.
        for (int64_t w = 0; w + 150 <= at; w += 50) {
            int64_t m = 0;
            for (int64_t f = w; f < w + 150; ++f) m = std::max<int64_t>(m, std::abs(L(out, f)));
            ASSERT_GT(m, peak * 95 / 100) << "block " << block << " frame " << w;
        }
        for (int64_t f = 1; f < at; ++f)
            ASSERT_LE(std::abs(L(out, f) - L(out, f - 1)), 2 * M_PI * 488.0 / 44100.0 * peak * 1.05) << "block " << block << " frame " << f;
        // The phase runs on: every period lies between the shortest and the longest here, so the
        // old and the new converter meet at the same point of the timeline.
        int64_t last = -1;
        for (int64_t f = 1; f < at; ++f)
            if (L(out, f - 1) < 0 && L(out, f) >= 0) {
                if (last >= 0) {
                    ASSERT_GE(f - last, int64_t(44100.0 / (441.0 * 155 / 140) * 0.97)) << "block " << block << " frame " << f;
                    ASSERT_LE(f - last, int64_t(44100.0 / (441.0 * 120 / 140) * 1.03) + 1) << "block " << block << " frame " << f;
                }
                last = f;
            }
        if (first.empty())
            first = out;
        else
            ASSERT_TRUE(out == first) << "block " << block;
    }
}

TEST(Mixing, TimeCountsTimelineMillisecondsAtAnyTempo) {
    Archive a;
    int e = a.Add(Noise(100));
    a.Map();
    for (int tempo : {120, 140, 160}) {
        Engine eng("");
        eng.ASetPitch(315 * (tempo - 120));
        ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 100)));
        eng.AStart(int64_t(1) << 40);
        EXPECT_EQ(eng.AGetTime(EngineClock::Mix), 0);
        RenderPcm(eng, 44100, 512);  // one second of output
        EXPECT_NEAR(double(eng.AGetTime(EngineClock::Mix)), 1000.0 * tempo / 140.0, 10.0) << "tempo " << tempo;
    }
}

TEST(Mixing, TheLimiterLeavesQuietMaterialUntouchedAndCatchesLoudMaterial) {
    Archive a;
    std::vector<int> quiet, loud;
    for (int t = 0; t < 16; ++t) quiet.push_back(a.Add(Noise(3000, 1500, uint32_t(t + 1))));
    for (int t = 0; t < 16; ++t) loud.push_back(a.Add(Noise(3000, 32000, uint32_t(t + 100))));
    a.Map();
    for (int block : kBlocks) {
        Engine eng("");
        Unity(eng);
        for (int t = 0; t < 16; ++t) ASSERT_TRUE(eng.APlay(Piece(a, quiet[size_t(t)], t, 0, 3000)));
        eng.AStart(int64_t(1) << 40);
        auto out = RenderPcm(eng, 3000, block);
        for (size_t i = 0; i < out.size(); ++i) {
            int sum = 0;
            for (int q : quiet) sum += a.entries[size_t(q)].pcm[i];
            ASSERT_EQ(out[i], sum) << "block " << block << " sample " << i;
        }
    }
    Engine eng("");
    Unity(eng);
    for (int t = 0; t < 16; ++t) ASSERT_TRUE(eng.APlay(Piece(a, loud[size_t(t)], t, 0, 3000)));
    eng.AStart(int64_t(1) << 40);
    auto out = RenderPcm(eng, 3000, 512);
    double energy = 0;
    int peak = 0;
    for (int16_t v : out) {
        peak = std::max(peak, std::abs(int(v)));
        energy += double(v) * v;
    }
    EXPECT_LE(peak, int(std::ceil(Limiter::kThreshold * 32768.0f)));  // never clipped
    EXPECT_GT(std::sqrt(energy / double(out.size())), 8000.0);         // and still loud
}

TEST(Mixing, StopFadesOutInsteadOfCutting) {
    Archive a;
    int e = a.Add(std::vector<int16_t>(2 * 20000, 20000));
    int other = a.Add(Noise(1000));
    a.Map();
    for (int block : kBlocks) {
        Engine eng("");
        Unity(eng);
        ASSERT_TRUE(eng.APlay(Piece(a, e, 0, 0, 20000)));
        eng.AStart(int64_t(1) << 40);
        RenderPcm(eng, 1000, block);
        eng.AStop();
        // A new start queued right behind the stop plays once the fade is over.
        ASSERT_TRUE(eng.APlay(Piece(a, other, 1, 0, 1000)));
        eng.AStart(int64_t(1) << 40);
        auto out = RenderPcm(eng, 2000, block);
        int prev = 20000;
        for (int64_t f = 0; f < kRamp; ++f) {
            ASSERT_LE(L(out, f), prev) << "block " << block;
            ASSERT_LE(prev - L(out, f), 20000 / kRamp + 2) << "block " << block;
            prev = L(out, f);
        }
        const auto& s = a.entries[size_t(other)].pcm;
        for (int64_t f = 0; f < 1000; ++f) ASSERT_EQ(L(out, kRamp + f), L(s, f)) << "block " << block;
        EXPECT_EQ(L(out, kRamp + 1000), 0);
    }
}

TEST(Mixing, VolumeChangesWhilePlayingGlideWithoutAJump) {
    Archive a;
    int e = a.Add(std::vector<int16_t>(2 * 8000, 16000));
    a.Map();
    Engine eng("");
    Unity(eng);
    ASSERT_TRUE(eng.APlay(Piece(a, e, 4, 0, 8000)));
    eng.AStart(int64_t(1) << 40);
    RenderPcm(eng, 1000, 256);
    eng.RWaveParam(WaveParam::TrackVolume, 4, 0);
    auto out = RenderPcm(eng, 1000, 256);
    for (int64_t f = 1; f < 1000; ++f) ASSERT_LE(std::abs(L(out, f) - L(out, f - 1)), 16000 / kRamp + 2);
    EXPECT_EQ(L(out, kRamp), 0);
}

}  // namespace
}  // namespace nubo::test
