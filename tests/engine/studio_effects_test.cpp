// Each effect of the studio voice alone, checked by the spectrum it stands for: the low-pass
// attenuates above its cut-off, the waveshaper adds odd harmonics only, the robot moves a tone to
// the carrier's sidebands, the echo's repeat after its delay shows as a comb, the volume scales
// every frequency alike. Then what every effect owes the chain: switched off it passes its input
// bit for bit, and after a reset it sounds as a new one.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/studio_effects.h"

namespace nubo::test {
namespace {

constexpr double kAmp = 0.25;

// The slider value that puts an exponential range lo..hi at f (0 is the top: the most).
int ValueFor(double f, double lo, double hi) {
    return int(std::lround(32767 * (1 - std::log(f / lo) / std::log(hi / lo))));
}

// One effect behind a uniform face, set up at a rate with its parameters in place.
struct Bound {
    std::function<void(float&, float&)> process;
    std::function<void()> reset;
};
using Settings = std::vector<std::pair<int, int>>;

template <class Effect>
Bound Make(int rate, const Settings& settings) {
    auto e = std::make_shared<Effect>();
    e->SetRate(rate);
    e->Reset();
    for (auto [param, value] : settings) e->Set(param, value);
    e->Snap();
    return {[e](float& l, float& r) { e->Process(l, r); }, [e] { e->Reset(); }};
}

std::vector<float> Tone(double hz, int rate, int frames) {
    std::vector<float> x(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        x[size_t(2 * i)] = x[size_t(2 * i + 1)] = float(kAmp * std::sin(2 * M_PI * hz * i / rate));
    return x;
}

std::vector<float> Through(Bound& b, std::vector<float> x) {
    for (size_t i = 0; i < x.size(); i += 2) b.process(x[i], x[i + 1]);
    return x;
}

// The amplitude at hz of the left channel from frame `from` on, relative to the input tone's,
// in dB: a DFT at exactly that frequency under a Blackman-Harris window (side lobes 92 dB down).
double LevelDb(const std::vector<float>& lr, int from, double hz, int rate) {
    const int n = int(lr.size() / 2) - from;
    std::complex<double> acc = 0;
    double wsum = 0;
    for (int i = 0; i < n; ++i) {
        double t = 2 * M_PI * i / (n - 1);
        double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        acc += w * double(lr[size_t(2 * (from + i))]) * std::polar(1.0, -2 * M_PI * hz * i / rate);
        wsum += w;
    }
    return 20 * std::log10(std::max(2 * std::abs(acc) / wsum, 1e-12) / kAmp);
}

struct Probe { double hz, lo, hi; };  // the level at hz lies in lo..hi dB
struct Case {
    const char* what;
    Bound (*make)(int rate, const Settings&);
    Settings settings;
    int led;  // the effect's switch
    double toneHz;
    std::vector<Probe> probes;
};

const int kCut = 500;
const std::vector<Case> kCases = {
    // Butterworth at its lowest resonance: -3 dB at the cut-off, 12 dB per octave above it.
    {"low-pass passes below its cut-off", &Make<LowPass>,
     {{kCutOff, ValueFor(kCut, 30, 18000)}, {kResonance, 32767}, {kOverDrive, 32767}, {kFilterVolume, 16384},
      {kFilterLed, 1}},
     kFilterLed, kCut / 4.0, {{kCut / 4.0, -0.3, 0.1}}},
    {"low-pass is 3 dB down at its cut-off", &Make<LowPass>,
     {{kCutOff, ValueFor(kCut, 30, 18000)}, {kResonance, 32767}, {kOverDrive, 32767}, {kFilterVolume, 16384},
      {kFilterLed, 1}},
     kFilterLed, kCut, {{kCut, -3.4, -2.8}}},
    {"low-pass attenuates above its cut-off", &Make<LowPass>,
     {{kCutOff, ValueFor(kCut, 30, 18000)}, {kResonance, 32767}, {kOverDrive, 32767}, {kFilterVolume, 16384},
      {kFilterLed, 1}},
     kFilterLed, kCut * 4.0, {{kCut * 4.0, -25, -23}}},
    // A symmetric curve: odd harmonics, no even ones.
    {"waveshaper adds odd harmonics", &Make<Waveshaper>,
     {{kDistortion1, 16384}, {kDistortion2, 0}, {kDistortionLed, 1}},
     kDistortionLed, 440, {{1320, -15, -5}, {2200, -30, -12}, {880, -300, -90}, {1760, -300, -90}}},
    // Ring modulation by a 1 kHz carrier: the tone gives way to its sidebands.
    {"robot moves a tone to the carrier's sidebands", &Make<Robot>,
     {{kRobotColor, 0}, {kRobotVolume, 0}, {kRoboLed, 1}},
     kRoboLed, 3000, {{2000, -6, 3}, {4000, -6, 3}, {3000, -300, -80}, {1000, -300, -80}}},
    // One repeat after 10 ms: tones at whole periods of it double, those at half periods cancel.
    {"echo doubles a tone at its repeat rate", &Make<Echo>,
     {{kEchoTime, 32767}, {kFeedBack, 32767}, {kEchoVolume, 0}, {kEchoLed, 1}},
     kEchoLed, 200, {{200, 5.9, 6.1}}},
    {"echo cancels a tone at half its repeat rate", &Make<Echo>,
     {{kEchoTime, 32767}, {kFeedBack, 32767}, {kEchoVolume, 0}, {kEchoLed, 1}},
     kEchoLed, 150, {{150, -300, -60}}},
    {"volume at the top is +12 dB", &Make<Volume>, {{kSampleVolume, 0}, {kVolLed, 1}}, kVolLed, 5000,
     {{5000, 12.0, 12.1}}},
    {"volume in the middle is unity", &Make<Volume>, {{kSampleVolume, 16384}, {kVolLed, 1}}, kVolLed, 300,
     {{300, -0.01, 0.01}}},
};

const int kRates[] = {44100, 48000};

TEST(StudioEffectsSpectrum, EachEffectShapesTheSpectrumAsItShould) {
    for (const Case& c : kCases)
        for (int rate : kRates) {
            Bound b = c.make(rate, c.settings);
            auto out = Through(b, Tone(c.toneHz, rate, rate));
            for (const Probe& p : c.probes) {
                double db = LevelDb(out, rate / 4, p.hz, rate);  // after a quarter second to settle
                EXPECT_GE(db, p.lo) << c.what << ": " << p.hz << " Hz at " << rate;
                EXPECT_LE(db, p.hi) << c.what << ": " << p.hz << " Hz at " << rate;
            }
        }
}

TEST(StudioEffectsSwitch, AnEffectSwitchedOffPassesItsInputBitForBit) {
    for (const Case& c : kCases) {
        Settings off = c.settings;
        off.push_back({c.led, 0});
        Bound b = c.make(44100, off);
        auto in = Tone(c.toneHz, 44100, 4410);
        EXPECT_TRUE(Through(b, in) == in) << c.what;
    }
}

TEST(StudioEffectsReset, AfterAResetAnEffectSoundsAsANewOne) {
    std::vector<float> noise(2 * 20000);
    uint32_t s = 9;
    for (float& f : noise) f = float(int((s = s * 1664525u + 1013904223u) >> 16) - 32768) / 65536.0f;
    for (const Case& c : kCases) {
        Bound fresh = c.make(44100, c.settings), used = c.make(44100, c.settings);
        Through(used, noise);
        used.reset();
        auto tone = Tone(c.toneHz, 44100, 20000);
        EXPECT_TRUE(Through(used, tone) == Through(fresh, tone)) << c.what;
    }
}

}  // namespace
}  // namespace nubo::test
