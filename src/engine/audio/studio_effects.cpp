/*
 * Runs the five effects frame by frame, each in the same pattern. Set turns a slider value into a
 * share q (1 at the top) and from it a Smooth target. Process first reads the LED's cross-fade
 * weight e and then blends the wet frame into the dry one by e. Pitch-like parameters glide in
 * log2 Hz, and their costly per-sample coefficients are recomputed only when the glided value
 * changes. SetRate must come before Set, since Echo's time reads rate_ and the line's length.
 */
#include "engine/audio/studio_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/kaiser.h"
#include "engine/audio/simd.h"

namespace nubo {

namespace {

constexpr double kCutLow = 30.0, kCutHigh = 18000.0;

// The step of a glide that takes about this long, at the rate.
float glide(double seconds, int rate) { return float(std::exp(-1.0 / (seconds * rate))); }
float levelGlide(int rate) { return glide(0.010, rate); }
// Gliding in log2 Hz makes a sweep move evenly in octaves rather than in hertz.
float pitchGlide(int rate) { return glide(0.015, rate); }  // cut-offs and carriers, in log2 Hz

// Below this a feedback state would only decay into denormals: it is zero from there on.
inline float flush(float x) { return (x < 1e-20f && x > -1e-20f) ? 0.0f : x; }

// Slider value (0 at the top) to the share of the quantity, 1 at the top.
inline float share(int v) { return 1.0f - float(std::clamp(v, 0, 32767)) / 32767.0f; }

// Levels: the middle (where the page files rest the sliders) is unity, the top +12 dB, the
// bottom silent.
inline float levelOf(int v) {
    float q = share(v);
    // Quadratic: the middle, 16384, gives q ≈ 0.49998 and so a gain of about 1; the top gives 4
    // (+12 dB).
    return 4.0f * q * q;
}

// A rational tanh: exact to 1e-3 and monotonic, bounded by +-1.
inline float softClip(float x) {
    // At ±3 the rational form already equals ±1 (3 x 36 / 108), so the clamp joins it without a
    // step.
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// A 32-tap dot product in eight independent sums, so that the compiler may keep them in vectors.
NUBO_SIMD_CLONES
float dot(const float* __restrict c, const float* __restrict x) {
    float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < Waveshaper::kOsHalf; j += 8)
        for (int k = 0; k < 8; ++k) acc[k] += c[j + k] * x[j + k];
    // The sums are combined in a fixed order, so the result does not vary from call to call.
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

}  // namespace

void EffectSwitch::SetRate(int rate) { mix.a = glide(0.005, rate); }

// ---- Low-pass ------------------------------------------------------------------------------

void LowPass::SetRate(int rate) {
    rate_ = rate;
    led.SetRate(rate);
    logCut.a = pitchGlide(rate);
    res.a = drive.a = volume.a = levelGlide(rate);
}

void LowPass::Set(int param, int value) {
    float q = share(value);
    switch (param) {
        // q = 0 gives 30 Hz, q = 1 gives 18 kHz; the middle lands near their geometric mean, about
        // 735 Hz.
        case kCutOff: logCut.target = float(std::log2(kCutLow) + q * std::log2(kCutHigh / kCutLow)); break;
        case kResonance: res.target = q; break;
        // Drive runs from 1 to 16, quadratic in the share, so the lower half of the slider stays
        // mild.
        case kOverDrive: drive.target = 1.0f + 15.0f * q * q; break;
        case kFilterVolume: volume.target = levelOf(value); break;
        case kFilterLed: led.Set(value); break;
        default: break;
    }
}

// One trapezoidal step of the state-variable filter. a1..a3 solve the instantaneous feedback loop,
// ic1_/ic2_ are the integrators' states carried as 2v - ic, and v2 is the low-pass output.
float LowPass::sample(int ch, float x, float drive, float makeup, float g, float k) {
    float v0 = softClip(drive * x) * makeup;
    float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
    float v3 = v0 - ic2_[ch];
    float v1 = a1 * ic1_[ch] + a2 * v3;
    float v2 = ic2_[ch] + a2 * ic1_[ch] + a3 * v3;
    ic1_[ch] = flush(2 * v1 - ic1_[ch]);
    ic2_[ch] = flush(2 * v2 - ic2_[ch]);
    return v2;
}

void LowPass::Process(float& l, float& r) {
    float e = led.Next();
    // Returning before touching l and r is what passes the input bit for bit while off.
    if (e <= 0) {  // off: the next switch-on starts at the values and from rest
        Snap();
        ic1_[0] = ic1_[1] = ic2_[0] = ic2_[1] = 0;
        return;
    }
    float lc = logCut.Next();
    if (lc != lastLogCut_) {
        // The cap keeps tan below its pole; it bites only at low rates, e.g. 32 kHz caps the
        // cut-off at 14.4 kHz.
        double f = std::min(std::exp2(double(lc)), 0.45 * rate_);
        g_ = float(std::tan(M_PI * f / rate_));
        lastLogCut_ = lc;
    }
    // Damping k: resonance 0 gives √2 (Butterworth), resonance 1 gives about 0.028, near
    // self-oscillation.
    float k = 1.41421356f * (1.0f - 0.98f * res.Next());
    float d = drive.Next(), fv = volume.Next();
    // Makeup offsets the drive's loudness rise: drive 16 is scaled by 0.25.
    float makeup = 1.0f / std::sqrt(d);
    float fl = sample(0, l, d, makeup, g_, k) * fv;
    float fr = sample(1, r, d, makeup, g_, k) * fv;
    l += e * (fl - l);
    r += e * (fr - r);
}

void LowPass::Reset() {
    ic1_[0] = ic1_[1] = ic2_[0] = ic2_[1] = 0;
    // No log2 cut-off in range equals -1, so the next Process always recomputes g_.
    lastLogCut_ = -1;
}

void LowPass::Snap() {
    for (Smooth* s : {&logCut, &res, &drive, &volume}) s->Snap();
    led.Snap();
}

// ---- Waveshaper ----------------------------------------------------------------------------

Waveshaper::Waveshaper() {
    // The half-band filter of the oversampling: its taps at even offsets from the centre are
    // zero, so one phase is a plain delay and the other 32 taps.
    double sum = 0;
    // Taps at odd half-sample offsets, j = 0 at -31 and j = 31 at +31. They are normalised to sum
    // 1, so the interpolated phase keeps DC at unity gain.
    for (int j = 0; j < kOsHalf; ++j) {
        int k = 2 * j - (kOsHalf - 1);  // odd offsets -31..31
        double h = sinc(0.5 * k) * kaiser(double(k) / kOsHalf, 8.0);
        coef_[j] = float(h);
        sum += h;
    }
    for (float& c : coef_) c = float(c / sum);
    Reset();
}

void Waveshaper::SetRate(int rate) {
    rate_ = rate;
    led.SetRate(rate);
    drive.a = levelGlide(rate);
    tone.a = pitchGlide(rate);
}

void Waveshaper::Set(int param, int value) {
    float q = share(value);
    switch (param) {
        case kDistortion1: drive.target = 1.0f + 39.0f * q * q; break;
        // q = 0 gives 800 Hz, q = 1 gives 800 x 20 = 16 kHz.
        case kDistortion2: tone.target = float(std::log2(800.0) + q * std::log2(20.0)); break;
        case kDistortionLed: led.Set(value); break;
        default: break;
    }
}

float Waveshaper::sample(int ch, float x, float drive, float tone, float makeup) {
    constexpr int H = kOsHalf;
    float* in = in_[ch];
    // Each input is written twice, so in + pos_ + 1 is always H contiguous frames, oldest first,
    // with the newest at pos_ + H.
    in[pos_] = in[pos_ + H] = x;
    // Interpolated phase from the last H inputs (oldest first in the window).
    const float* w = in + pos_ + 1;
    float a = dot(coef_, w);  // the kernel is symmetric: no need to reverse the window
    float b = in[pos_ + H - (H / 2 - 1)];  // the delayed phase: the input half a window back
    // Both phases of the 2x stream are saturated, so the harmonics the clip adds have twice the
    // bandwidth before they fold.
    float sa = softClip(drive * a), sb = softClip(drive * b);
    float* B = b_[ch];
    B[pos_] = B[pos_ + H] = sb;
    float* A = a_[ch];
    A[pos_] = sa;
    float y = dot(coef_, B + pos_ + 1);
    int back = pos_ - (H / 2 - 1);
    // Down-sampling: the filtered shaped b phase and the shaped a phase, delayed 15 frames to
    // match, each weigh a half. With pos_ = 3, back is -12 and wraps to index 20.
    y = 0.5f * y + 0.5f * A[back < 0 ? back + H : back];
    float& st = toneState_[ch];
    st = flush(st + tone * (y - st));
    return st * makeup;
}

void Waveshaper::Process(float& l, float& r) {
    float e = led.Next();
    if (e <= 0) {
        Snap();
        return;
    }
    float d = drive.Next();
    float lt = tone.Next();
    if (lt != lastTone_) {
        // One-pole coefficient 1 - exp(-2πf/rate): 800 Hz at 44100 Hz gives about 0.108.
        toneCoef_ = float(1.0 - std::exp(-2.0 * M_PI * std::exp2(double(lt)) / rate_));
        lastTone_ = lt;
    }
    float makeup = 1.0f / std::sqrt(d);
    float dl = sample(0, l, d, toneCoef_, makeup), dr = sample(1, r, d, toneCoef_, makeup);
    // One write index serves both channels, so it advances only after both are processed.
    pos_ = (pos_ + 1) % kOsHalf;
    l += e * (dl - l);
    r += e * (dr - r);
}

void Waveshaper::Reset() {
    for (int ch = 0; ch < 2; ++ch) {
        toneState_[ch] = 0;
        std::fill(std::begin(in_[ch]), std::end(in_[ch]), 0.0f);
        std::fill(std::begin(a_[ch]), std::end(a_[ch]), 0.0f);
        std::fill(std::begin(b_[ch]), std::end(b_[ch]), 0.0f);
    }
    pos_ = 0;
    lastTone_ = -1;
}

void Waveshaper::Snap() {
    drive.Snap();
    tone.Snap();
    led.Snap();
}

// ---- Robot ---------------------------------------------------------------------------------

void Robot::SetRate(int rate) {
    rate_ = rate;
    led.SetRate(rate);
    logHz.a = pitchGlide(rate);
    volume.a = levelGlide(rate);
    // At 44100 Hz the comb holds 582 frames and reads 264 back (6 ms). The buffer exceeds the
    // delay, so a lower delay leaves room.
    size_t len = size_t(std::ceil(0.013 * rate)) + 8;
    for (std::vector<float>& c : comb_) c.assign(len, 0.0f);
    combDelay_ = std::max(2, int(rate * 0.006));
    combPos_ = 0;
}

void Robot::Set(int param, int value) {
    float q = share(value);
    switch (param) {
        // 40 Hz times 25 gives a top carrier of 1 kHz.
        case kRobotColor: logHz.target = float(std::log2(40.0) + q * std::log2(25.0)); break;
        case kRobotVolume: volume.target = q; break;
        case kRoboLed: led.Set(value); break;
        default: break;
    }
}

float Robot::sample(int ch, float x) {
    std::vector<float>& cb = comb_[ch];
    const int n = int(cb.size());
    int rp = combPos_ - combDelay_;
    if (rp < 0) rp += n;
    float past = cb[size_t(rp)];
    float ring = x * carrierSin_;
    // The comb's feedback of 0.55 stays below unity, so its ringing decays.
    float c = ring + 0.55f * past;
    cb[size_t(combPos_)] = flush(c);
    return 0.8f * c;
}

void Robot::Process(float& l, float& r) {
    float e = led.Next();
    if (e <= 0) {
        Snap();
        return;
    }
    double hz = std::exp2(double(logHz.Next()));
    float wet = volume.Next();
    float rl = sample(0, l), rr = sample(1, r);
    combPos_ = (combPos_ + 1) % int(comb_[0].size());
    // The carrier turns by a rotation; its length is pulled back to 1 every frame.
    if (hz != lastHz_) {
        double w = 2 * M_PI * hz / rate_;
        rotCos_ = float(std::cos(w));
        rotSin_ = float(std::sin(w));
        lastHz_ = hz;
    }
    float c2 = carrierCos_ * rotCos_ - carrierSin_ * rotSin_;
    float s2 = carrierSin_ * rotCos_ + carrierCos_ * rotSin_;
    // Cheap renormalisation: if the squared length is 1 + ε, norm ≈ 1 - ε/2, so rounding drift
    // cannot grow or shrink the carrier.
    float norm = 1.5f - 0.5f * (c2 * c2 + s2 * s2);
    carrierCos_ = c2 * norm;
    carrierSin_ = s2 * norm;
    // The wet share scales the blend: volume 0 leaves the input untouched even while switched on.
    l += e * wet * (rl - l);
    r += e * wet * (rr - r);
}

void Robot::Reset() {
    for (std::vector<float>& c : comb_) std::fill(c.begin(), c.end(), 0.0f);
    combPos_ = 0;
    carrierCos_ = 1;
    carrierSin_ = 0;
    lastHz_ = -1;
}

void Robot::Snap() {
    logHz.Snap();
    volume.Snap();
    led.Snap();
}

// ---- Echo ----------------------------------------------------------------------------------

void Echo::SetRate(int rate) {
    rate_ = rate;
    led.SetRate(rate);
    feedback.a = volume.a = levelGlide(rate);
    size_t len = size_t(std::ceil(kMaxSeconds * rate)) + 8;
    for (std::vector<float>& line : line_) line.assign(len, 0.0f);
    // Time changes cross-fade over 30 ms, 1323 frames at 44100 Hz.
    xfadeLen_ = std::max(16, int(rate * 0.030));
    pos_ = 0;
}

void Echo::Set(int param, int value) {
    float q = share(value);
    switch (param) {
        case kEchoTime:
            // 0.01 x 150^q seconds: 10 ms at q = 0, about 122 ms in the middle, 1.5 s at the top.
            // It is clamped so the read never reaches the write position.
            wantDelay_ = std::clamp(int(std::lround(0.01 * std::pow(150.0, double(q)) * rate_)), 1,
                                    int(line_[0].size()) - 2);
            break;
        case kFeedBack: feedback.target = 0.9f * q; break;
        case kEchoVolume: volume.target = q; break;
        case kEchoLed: led.Set(value); break;
        default: break;
    }
}

void Echo::Process(float& l, float& r) {
    const int n = int(line_[0].size());
    // The fade weight runs from 1/(L+1) up to L/(L+1), and only then does delay_ take the new
    // value, so the read never jumps.
    if (xfade_ == 0 && wantDelay_ != delay_) {
        nextDelay_ = wantDelay_;
        xfade_ = xfadeLen_;
    }
    // The read comes before this frame's write, so a delay of d returns the frame written d frames
    // ago.
    int i = pos_ - delay_;
    if (i < 0) i += n;
    float el = line_[0][size_t(i)], er = line_[1][size_t(i)];
    if (xfade_ > 0) {
        int j = pos_ - nextDelay_;
        if (j < 0) j += n;
        float w = 1.0f - float(xfade_) / float(xfadeLen_ + 1);
        el += w * (line_[0][size_t(j)] - el);
        er += w * (line_[1][size_t(j)] - er);
        if (--xfade_ == 0) delay_ = nextDelay_;
    }
    float fb = feedback.Next();
    const float dampCoef = 0.45f;
    // Crossed: the right echo, damped, feeds the left line and the left echo the right, so repeats
    // swap sides.
    damp_[0] = flush(damp_[0] + dampCoef * (er - damp_[0]));
    damp_[1] = flush(damp_[1] + dampCoef * (el - damp_[1]));
    line_[0][size_t(pos_)] = flush(l + fb * damp_[0]);
    line_[1][size_t(pos_)] = flush(r + fb * damp_[1]);
    pos_ = pos_ + 1 == n ? 0 : pos_ + 1;
    // The LED is read only after the line is written: the line is fed while off, and only the wet
    // output is switched.
    float e = led.Next();
    float wet = e * volume.Next();
    l += wet * el;
    r += wet * er;
}

void Echo::Reset() {
    for (std::vector<float>& line : line_) std::fill(line.begin(), line.end(), 0.0f);
    damp_[0] = damp_[1] = 0;
    pos_ = 0;
}

void Echo::Snap() {
    feedback.Snap();
    volume.Snap();
    led.Snap();
    delay_ = nextDelay_ = wantDelay_;
    xfade_ = 0;
}

// ---- Volume --------------------------------------------------------------------------------

void Volume::SetRate(int rate) {
    led.SetRate(rate);
    level.a = levelGlide(rate);
}

void Volume::Set(int param, int value) {
    switch (param) {
        case kSampleVolume: level.target = levelOf(value); break;
        case kVolLed: led.Set(value); break;
        default: break;
    }
}

void Volume::Process(float& l, float& r) {
    float e = led.Next();
    // Off (e = 0) gives a gain of exactly 1, so the frame passes unchanged.
    float g = 1.0f + e * (level.Next() - 1.0f);
    l *= g;
    r *= g;
}

void Volume::Snap() {
    led.Snap();
    level.Snap();
}

// ---- The chain -----------------------------------------------------------------------------

void VoiceEffects::SetRate(int rate) {
    lowPass.SetRate(rate);
    shaper.SetRate(rate);
    robot.SetRate(rate);
    echo.SetRate(rate);
    volume.SetRate(rate);
}

void VoiceEffects::Set(int param, int value) {
    // Every effect sees every parameter; each one's default case ignores those not its own.
    lowPass.Set(param, value);
    shaper.Set(param, value);
    robot.Set(param, value);
    echo.Set(param, value);
    volume.Set(param, value);
}

void VoiceEffects::Reset() {
    lowPass.Reset();
    shaper.Reset();
    robot.Reset();
    echo.Reset();
    volume.Reset();
}

void VoiceEffects::Snap() {
    lowPass.Snap();
    shaper.Snap();
    robot.Snap();
    echo.Snap();
    volume.Snap();
}

}  // namespace nubo
