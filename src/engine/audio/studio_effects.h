#pragma once
// The studio voice's effects, one struct each, chained in the order the voice plays them:
//   low-pass -> waveshaper -> robot -> echo -> volume
// Each effect has the same four calls: SetRate (allocates; only while nobody renders), Set (one of
// its VoiceParams, a slider value with 0 at the top), Process (one stereo frame in place) and
// Reset (forget every state: the next sound starts from nothing). Snap lets every parameter and
// the switch jump to their values, for a voice that is not sounding; an effect switched off snaps
// its parameters as it goes, so that switching it on starts at their values.
// Each effect is switched by its LED through an EffectSwitch (a 5 ms cross-fade) and every
// parameter glides to its value, so nothing the user does clicks; switched off, an effect passes
// its input bit for bit. Frame by frame, so the output does not depend on the block split;
// feedback states are flushed to zero before they turn denormal.
#include <vector>

#include "engine/audio/voice_param.h"

namespace nubo {

// A parameter gliding to its target: a one-pole step per frame, landing exactly once close.
struct Smooth {
    float cur = 0, target = 0, a = 0;
    float Next() {
        cur = target + (cur - target) * a;
        if (cur - target < 1e-6f && target - cur < 1e-6f) cur = target;
        return cur;
    }
    void Snap() { cur = target; }
};

// An effect's LED: 0 (off) to 1 (on), cross-faded over 5 ms.
struct EffectSwitch {
    Smooth mix;
    void SetRate(int rate);
    void Set(int value) { mix.target = value != 0 ? 1.0f : 0.0f; }
    bool On() const { return mix.target > 0; }
    float Next() { return mix.Next(); }
    void Snap() { mix.Snap(); }
};

// A saturating drive into a zero-delay-feedback state-variable low-pass; its minimum resonance is
// Butterworth, its maximum close to self-oscillation and still stable. 30 Hz to 18 kHz.
struct LowPass {
    EffectSwitch led;  // FilterLed
    Smooth logCut, res, drive, volume;  // CutOff (log2 Hz), Resonance, OverDrive, FilterVolume

    void SetRate(int rate);
    void Set(int param, int value);
    void Process(float& l, float& r);
    void Reset();
    void Snap();

private:
    float sample(int ch, float x, float drive, float makeup, float g, float k);
    int rate_ = 44100;
    float ic1_[2] = {0, 0}, ic2_[2] = {0, 0};
    float lastLogCut_ = -1, g_ = 0;
};

// A soft waveshaper at twice the rate (a half-band each way), then a one-pole tone, 800 Hz to
// 16 kHz. Symmetric: it adds odd harmonics only.
struct Waveshaper {
    static constexpr int kOsHalf = 32;  // taps of each half-band branch of the 2x oversampling
    EffectSwitch led;    // DistortionLed
    Smooth drive, tone;  // Distortion1, Distortion2 (log2 Hz)

    Waveshaper();
    void SetRate(int rate);
    void Set(int param, int value);
    void Process(float& l, float& r);
    void Reset();
    void Snap();

private:
    float sample(int ch, float x, float drive, float tone, float makeup);
    int rate_ = 44100;
    float coef_[kOsHalf];       // the half-band's non-zero taps beside its centre, summing to 1
    float in_[2][kOsHalf * 2];  // input history, written twice for a contiguous window
    float a_[2][kOsHalf];       // shaped samples of the interpolated phase (read half a window late)
    float b_[2][kOsHalf * 2];   // shaped samples of the delayed phase, written twice
    int pos_ = 0;
    float toneState_[2] = {0, 0};
    float lastTone_ = -1, toneCoef_ = 0;
};

// Ring modulation by a carrier of 40 Hz to 1 kHz (the colour) into a short feedback comb that
// rings metallic, mixed in by its volume.
struct Robot {
    EffectSwitch led;       // RoboLed
    Smooth logHz, volume;   // RobotColor (log2 Hz), RobotVolume

    void SetRate(int rate);  // allocates the comb
    void Set(int param, int value);
    void Process(float& l, float& r);
    void Reset();
    void Snap();

private:
    float sample(int ch, float x);
    int rate_ = 44100;
    float carrierCos_ = 1, carrierSin_ = 0;  // the carrier as a unit vector
    float rotCos_ = 1, rotSin_ = 0;
    double lastHz_ = -1;
    std::vector<float> comb_[2];
    int combPos_ = 0, combDelay_ = 1;
};

// Stereo echo of 10 ms to 1.5 s, crossed feedback through a gentle low-pass and below unity, so
// it dies away. Always fed, so that switching it on brings the repeats of what just played. A new
// time cross-fades from the old read position to the new one; a time asked for during a fade
// waits for its end.
struct Echo {
    static constexpr double kMaxSeconds = 1.5;
    EffectSwitch led;         // EchoLed
    Smooth feedback, volume;  // FeedBack, EchoVolume

    void SetRate(int rate);  // allocates the delay lines
    void Set(int param, int value);
    void Process(float& l, float& r);
    void Reset();
    void Snap();
    // Frames after the input fell silent that repeats may still arrive.
    int TailFrames() const { return led.On() ? (delay_ > nextDelay_ ? delay_ : nextDelay_) : 0; }

private:
    int rate_ = 44100;
    std::vector<float> line_[2];
    int pos_ = 0;
    int delay_ = 1, nextDelay_ = 1, wantDelay_ = 1;
    int xfade_ = 0, xfadeLen_ = 1;
    float damp_[2] = {0, 0};
};

// The sound's level: the slider's middle is unity, the top +12 dB, the bottom silent.
struct Volume {
    EffectSwitch led;  // VolLed
    Smooth level;      // SampleVolume

    void SetRate(int rate);
    void Set(int param, int value);
    void Process(float& l, float& r);
    void Reset() {}
    void Snap();
};

// The chain: each parameter goes to the effect it belongs to.
struct VoiceEffects {
    LowPass lowPass;
    Waveshaper shaper;
    Robot robot;
    Echo echo;
    Volume volume;

    void SetRate(int rate);
    void Set(int param, int value);
    void Process(float& l, float& r) {
        lowPass.Process(l, r);
        shaper.Process(l, r);
        robot.Process(l, r);
        echo.Process(l, r);
        volume.Process(l, r);
    }
    void Reset();
    void Snap();
};

}  // namespace nubo
