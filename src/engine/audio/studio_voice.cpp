#include "engine/audio/studio_voice.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/simd.h"

namespace nubo {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr int kTableRes = 512;  // kernel points per zero crossing
constexpr int kTableSize = StudioVoice::kHalfTaps * kTableRes + 2;
constexpr double kCutLow = 30.0, kCutHigh = 18000.0;

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

double kaiser(double t, double beta) {  // t in [-1, 1]
    double u = 1 - t * t;
    return u <= 0 ? 0 : besselI0(beta * std::sqrt(u)) / besselI0(beta);
}

double sinc(double x) { return x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x); }

// The resampler's kernel at unit ratio, one side: a Kaiser-windowed sinc whose stop band begins
// at the source's Nyquist frequency (about 90 dB down), so that a pitch up leaves no alias.
// Other ratios stretch it. Made once, on the first voice's construction (the UI thread).
// Each point holds its value and the step to the next, read together.
struct KernelPoint {
    float h, dh;
};
const std::array<KernelPoint, kTableSize>& kernel() {
    static const std::array<KernelPoint, kTableSize> table = [] {
        std::array<double, kTableSize> t{};
        const double fc = 0.44, beta = 9.0;
        for (int i = 0; i < StudioVoice::kHalfTaps * kTableRes; ++i) {
            double x = double(i) / kTableRes;
            t[size_t(i)] = 2 * fc * sinc(2 * fc * x) * kaiser(x / StudioVoice::kHalfTaps, beta);
        }
        std::array<KernelPoint, kTableSize> k{};
        for (size_t i = 0; i + 1 < kTableSize; ++i) k[i] = {float(t[i]), float(t[i + 1] - t[i])};
        return k;
    }();
    return table;
}

// A 32-tap dot product in eight independent sums, so that the compiler may keep them in vectors.
NUBO_SIMD_CLONES
float dot(const float* __restrict c, const float* __restrict x) {
    float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < StudioVoice::kOsHalf; j += 8)
        for (int k = 0; k < 8; ++k) acc[k] += c[j + k] * x[j + k];
    return ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

// Below this a feedback state would only decay into denormals: it is zero from there on.
inline float flush(float x) { return (x < 1e-20f && x > -1e-20f) ? 0.0f : x; }

// Slider value (0 at the top) to the share of the quantity, 1 at the top.
inline float share(int v) { return 1.0f - float(std::clamp(v, 0, 32767)) / 32767.0f; }

// Levels: the middle (where the page files rest the sliders) is unity, the top +12 dB, the
// bottom silent.
inline float levelOf(int v) {
    float q = share(v);
    return 4.0f * q * q;
}

// A rational tanh: exact to 1e-3 and monotonic, bounded by +-1.
inline float softClip(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

constexpr const char* kNames[kVoiceParamCount] = {
    "CutOff", "Resonance", "OverDrive", "FilterVolume", "EchoTime", "FeedBack", "EchoVolume",
    "RobotColor", "RobotVolume", "Distortion1", "Distortion2", "SampleVolume",
    "FilterLed", "EchoLed", "RoboLed", "DistortionLed", "VolLed", "LoopMode", "Taste",
};

}  // namespace

int VoiceParamByName(std::string_view name) {
    for (int i = 0; i < kVoiceParamCount; ++i)
        if (name.size() == std::char_traits<char>::length(kNames[i]) &&
            strncasecmp(name.data(), kNames[i], name.size()) == 0)
            return i;
    return -1;
}

StudioVoice::StudioVoice() {
    kernel();
    // Defaults: every effect off, sliders in the middle, key 12, looped.
    for (int& v : value_) v = 16384;
    for (int p = kFilterLed; p <= kVolLed; ++p) value_[p] = 0;
    value_[kLoopMode] = 1;
    value_[kTaste] = 12;
    // The half-band filter of the distortion's oversampling: its taps at even offsets from the
    // centre are zero, so one phase is a plain delay and the other 32 taps.
    double sum = 0;
    for (int j = 0; j < kOsHalf; ++j) {
        int k = 2 * j - (kOsHalf - 1);  // odd offsets -31..31
        double h = sinc(0.5 * k) * kaiser(double(k) / kOsHalf, 8.0);
        osCoef_[j] = float(h);
        sum += h;
    }
    for (float& c : osCoef_) c = float(c / sum);
    SetRate(44100);
}

void StudioVoice::SetRate(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    size_t echoLen = size_t(std::ceil(kMaxEchoSeconds * rate_)) + 8;
    size_t combLen = size_t(std::ceil(0.013 * rate_)) + 8;
    for (int ch = 0; ch < 2; ++ch) {
        echo_[ch].assign(echoLen, 0.0f);
        comb_[ch].assign(combLen, 0.0f);
    }
    auto coef = [&](double seconds) { return float(std::exp(-1.0 / (seconds * rate_))); };
    aLevel_ = coef(0.010);
    aCut_ = coef(0.015);
    fadeLen_ = std::max(16, int(rate_ * 0.006));
    cutLen_ = std::max(16, int(rate_ * 0.003));
    seq_.SetRate(rate_);
    xfadeLen_ = std::max(16, int(rate_ * 0.030));
    combDelay_ = std::max(2, int(rate_ * 0.006));
    for (Smooth* s : {&res_, &drive_, &filtVol_, &feedback_, &echoVol_, &robotVol_, &dist_, &volume_}) s->a = aLevel_;
    for (Smooth* s : {&logCut_, &robotHz_, &tone_}) s->a = aCut_;
    for (Smooth& s : led_) s.a = coef(0.005);
    stretch_.Configure(rate_, stretchKind_);
    metro_.SetRate(rate_);
    state_ = State::Idle;
    pendingLoad_ = pendingKept_ = false;
    data_ = nullptr;
    silence();
    for (int p = 0; p < kVoiceParamCount; ++p) applyTarget(p);
    snapAll();
    publishFloor();
    sounding_.store(false, std::memory_order_release);
}

void StudioVoice::SetStretchKind(StretchStage::Kind kind) {
    stretchKind_ = kind;
    SetRate(rate_);
}

void StudioVoice::setStretch(int param, int value) {
    switch (param) {
        case kStretchMode:
            // Switched on while playing: the stretched source starts from its first frame.
            if ((value != 0) != stretchOn_ && value != 0 && data_) stretch_.Start(data_, frames_, channels_);
            stretchOn_ = value != 0;
            break;
        case kStretchRegler:
            regler_ = std::clamp(value, 1, 32767 * 4);
            applyStretchRatio();
            break;
        case kMetroStart:
            metro_.Start(value);
            metroBpm_ = value;
            applyStretchRatio();
            break;
        case kMetroStop: metro_.Stop(); break;
        default: break;
    }
}

// The slider sends <SourceBPM x 16384 / ZielBPM>: up to 1/32768 off the tempi's own ratio, which
// over a few passes moves the loop off its metronome. With the metronome at ZielBPM the ratio is
// that of the whole source tempo the value stands for.
void StudioVoice::applyStretchRatio() {
    double ratio = regler_ / 16384.0;
    if (metroBpm_ > 0) {
        const int64_t source = std::llround(regler_ * double(metroBpm_) / 16384.0);
        if (source > 0 && std::llround(double(source) * 16384.0 / metroBpm_) == regler_)
            ratio = double(source) / metroBpm_;
    }
    if (ratio != stretch_.Ratio()) stretch_.SetRatio(ratio);
}

double StudioVoice::stepFor(int key) const {
    return std::exp2((std::clamp(key, 0, 25) - 12) / 12.0) * double(kSourceRate) / double(rate_);
}

int64_t StudioVoice::PassFrames() const {
    if (frames_ <= 0) return 0;
    if (stretchOn_) return int64_t(std::llround(double(frames_) * stretch_.Ratio() * rate_ / kSourceRate));
    return int64_t(std::ceil(double(frames_) / stepFor(value_[kTaste]) - 1e-9));
}

void StudioVoice::applyTarget(int p) {
    int v = value_[p];
    float q = share(v);
    switch (p) {
        case kCutOff: logCut_.target = float(std::log2(kCutLow) + q * std::log2(kCutHigh / kCutLow)); break;
        case kResonance: res_.target = q; break;
        case kOverDrive: drive_.target = 1.0f + 15.0f * q * q; break;
        case kFilterVolume: filtVol_.target = levelOf(v); break;
        case kEchoTime:
            wantDelay_ = std::clamp(int(std::lround(0.01 * std::pow(150.0, double(q)) * rate_)), 1,
                                    int(echo_[0].size()) - 2);
            break;
        case kFeedBack: feedback_.target = 0.9f * q; break;
        case kEchoVolume: echoVol_.target = q; break;
        case kRobotColor: robotHz_.target = float(std::log2(40.0) + q * std::log2(25.0)); break;
        case kRobotVolume: robotVol_.target = q; break;
        case kDistortion1: dist_.target = 1.0f + 39.0f * q * q; break;
        case kDistortion2: tone_.target = float(std::log2(800.0) + q * std::log2(20.0)); break;
        case kSampleVolume: volume_.target = levelOf(v); break;
        case kFilterLed: case kEchoLed: case kRoboLed: case kDistortionLed: case kVolLed:
            led_[p - kFilterLed].target = v != 0 ? 1.0f : 0.0f;
            break;
        case kLoopMode: loop_ = v != 0; break;
        case kTaste: step_ = stepFor(v); break;
        default: break;
    }
}

void StudioVoice::snapAll() {
    for (Smooth* s : {&logCut_, &res_, &drive_, &filtVol_, &feedback_, &echoVol_, &robotHz_, &robotVol_, &dist_, &tone_,
                      &volume_})
        s->Snap();
    for (Smooth& s : led_) s.Snap();
    delay_ = nextDelay_ = wantDelay_;
    xfade_ = 0;
}

void StudioVoice::silence() {
    for (int ch = 0; ch < 2; ++ch) {
        ic1_[ch] = ic2_[ch] = 0;
        toneState_[ch] = damp_[ch] = 0;
        std::fill(std::begin(osIn_[ch]), std::end(osIn_[ch]), 0.0f);
        std::fill(std::begin(osA_[ch]), std::end(osA_[ch]), 0.0f);
        std::fill(std::begin(osB_[ch]), std::end(osB_[ch]), 0.0f);
        std::fill(echo_[ch].begin(), echo_[ch].end(), 0.0f);
        std::fill(comb_[ch].begin(), comb_[ch].end(), 0.0f);
    }
    osPos_ = combPos_ = echoPos_ = 0;
    carrierCos_ = 1;
    carrierSin_ = 0;
    lastHz_ = -1;
    lastLogCut_ = -1;
    lastTone_ = -1;
    quietFrames_ = 0;
    notes_[0].on = notes_[1].on = false;
}

void StudioVoice::publishFloor() {
    int64_t f = lastSerial_ + 1;
    if (data_) f = std::min(f, serial_);  // kept for a restart
    if (pendingLoad_ || pendingKept_) f = std::min(f, pendSerial_);
    for (const Note& n : notes_)
        if (n.on) f = std::min(f, n.serial);
    floor_.store(f, std::memory_order_release);
}

void StudioVoice::Load(const int16_t* data, int64_t frames, int channels, int64_t serial, int32_t start) {
    lastSerial_ = std::max(lastSerial_, serial);
    pendingKept_ = false;
    if (seqRunning_ && state_ == State::Playing) {
        // A running sequence goes on with the new sound (none when it could not be loaded): the
        // ringing note fades, the next note is the new sound's.
        cutNotes();
        bool some = data && frames > 0;
        data_ = some ? data : nullptr;
        frames_ = some ? frames : 0;
        channels_ = channels == 1 ? 1 : 2;
        serial_ = serial;
        startSerial_.store(start, std::memory_order_release);
        publishFloor();
        return;
    }
    if (!data || frames <= 0) return;
    pendStart_ = start;
    pendData_ = data;
    pendFrames_ = frames;
    pendChannels_ = channels == 1 ? 1 : 2;
    pendSerial_ = serial;
    pendingLoad_ = true;
    if (state_ == State::Idle || unheard()) {
        begin();
    } else if (state_ == State::Playing) {
        state_ = State::Fading;
        fade_ = fadeLen_;
    }
    publishFloor();
}

void StudioVoice::Restart(int32_t start) {
    // The source loaded last, even when a stop came before it could start.
    if (pendingKept_) {
        Load(pendData_, pendFrames_, pendChannels_, pendSerial_, start);
        return;
    }
    if (!data_) return;
    Load(data_, frames_, channels_, serial_, start);
}

void StudioVoice::Stop() {
    pendingKept_ = pendingKept_ || pendingLoad_;
    pendingLoad_ = false;
    matrix_ = false;
    if (unheard()) {
        state_ = State::Idle;
        silence();
    } else if (state_ == State::Playing) {
        state_ = State::Fading;
        fade_ = fadeLen_;
    }
    publishFloor();
}

void StudioVoice::PlayMatrix(int position) {
    seq_.SetStart(position >= 1 ? position - 1 : 0);
    if (seqRunning_ && state_ == State::Playing) seq_.Begin();
}

// A sound playing as itself turns into the sequence (after its fade); a stopped voice only
// remembers the mode for its next start.
void StudioVoice::MatrixMode() {
    matrix_ = true;
    if (state_ == State::Playing && !seqRunning_) Restart(startSerial_.load(std::memory_order_relaxed));
}

void StudioVoice::cutNotes() {
    if (notes_[0].on && notes_[0].fade == 0) notes_[0].fade = cutLen_;
}

void StudioVoice::startNote(int semitones) {
    if (!data_) return;  // no sound: the sequence runs on silently
    cutNotes();
    if (notes_[0].on) notes_[1] = notes_[0];
    Note& n = notes_[0];
    n.data = data_;
    n.frames = frames_;
    n.channels = channels_;
    n.serial = serial_;
    n.pos = 0;
    n.step = std::exp2((semitones + value_[kTaste] - 12) / 12.0) * double(kSourceRate) / double(rate_);
    n.fade = 0;
    n.on = true;
}

void StudioVoice::noteFrame(Note& n, float& l, float& r) {
    if (!n.on) return;
    const double s = std::max(1.0, n.step);
    if (n.pos >= double(n.frames) + kHalfTaps * s) {
        n.on = false;
        return;
    }
    float a = 0, b = 0;
    if (n.step == 1.0) {  // its own pitch at the source's rate: the frames as they are
        if (n.pos < double(n.frames)) {
            const int16_t* p = n.data + int64_t(n.pos) * n.channels;
            a = float(p[0]) * kSampleScale;
            b = float(p[n.channels - 1]) * kSampleScale;
        }
    } else {
        readAt(n.data, n.frames, n.channels, false, n.pos, s, a, b);
    }
    n.pos += n.step;
    if (n.fade > 0) {
        const float g = float(n.fade) / float(cutLen_ + 1);
        a *= g;
        b *= g;
        if (--n.fade == 0) n.on = false;
    }
    l += a;
    r += b;
}

void StudioVoice::Set(int param, int value) {
    if (param >= kStretchMode) {
        setStretch(param, value);
        return;
    }
    if (param < 0 || param >= kVoiceParamCount) return;
    value_[param] = param == kTaste ? std::clamp(value, 0, 25) : std::clamp(value, 0, 32767);
    applyTarget(param);
    if (state_ == State::Idle) snapAll();
}

void StudioVoice::begin() {
    pendingLoad_ = pendingKept_ = false;
    data_ = pendData_;
    frames_ = pendFrames_;
    channels_ = pendChannels_;
    serial_ = pendSerial_;
    pos_ = 0;
    sourceDone_ = false;
    // Begun within Render's loop (a fade just ended), the frame being made is still the old
    // sound's last: the new one sounds from the next, and nothing of it has been heard yet.
    frameClock_ = rendering_ ? -1 : 0;
    startFrame_ = rendered_ + (rendering_ ? 1 : 0);
    silence();
    snapAll();
    seqRunning_ = matrix_;
    if (seqRunning_) seq_.Begin();
    state_ = State::Playing;
    if (stretchOn_) stretch_.Start(data_, frames_, channels_);
    metro_.Anchor();
    clock_.store(0, std::memory_order_release);
    startSerial_.store(pendStart_, std::memory_order_release);
}

void StudioVoice::readSource(double x, double s, float& l, float& r) const {
    readAt(data_, frames_, channels_, loop_, x, s, l, r);
}

// One output frame read from a source at position x: the kernel stretched by s (at least 1)
// so that its cut-off follows a pitch up. Looped sources wrap, others are silent outside.
void StudioVoice::readAt(const int16_t* data, int64_t frames, int channels, bool loop, double x, double s,
                         float& l, float& r) {
    const KernelPoint* tab = kernel().data();
    const double span = kHalfTaps * s;
    const int64_t i0 = int64_t(std::ceil(x - span)), i1 = int64_t(std::floor(x + span));
    const int64_t ix = int64_t(std::floor(x));
    const float scale = float(kTableRes / s);
    const int c = channels;
    float al = 0, ar = 0;
    // Taps left of x (the kernel's distance falling to 0), then right of it (rising again).
    auto side = [&](int64_t from, int64_t to, float u, float du) {
        if (from > to) return;
        if (from >= 0 && to < frames) {  // inside the source: straight reads
            const int16_t* p = data + from * c;
            for (int64_t i = from; i <= to; ++i, u += du, p += c) {
                int k = int(u);
                if (unsigned(k) >= unsigned(kTableSize - 1)) continue;
                float h = tab[k].h + (u - float(k)) * tab[k].dh;
                al += h * float(p[0]);
                ar += h * float(p[c - 1]);
            }
            return;
        }
        for (int64_t i = from; i <= to; ++i, u += du) {
            int64_t j = i;
            if (j < 0 || j >= frames) {
                if (!loop) continue;
                j %= frames;
                if (j < 0) j += frames;
            }
            int k = int(u);
            if (unsigned(k) >= unsigned(kTableSize - 1)) continue;
            float h = tab[k].h + (u - float(k)) * tab[k].dh;
            const int16_t* p = data + j * c;
            al += h * float(p[0]);
            ar += h * float(p[c - 1]);
        }
    };
    side(i0, ix, float((x - double(i0)) * (kTableRes / s)), -scale);
    side(ix + 1, i1, float((double(ix + 1) - x) * (kTableRes / s)), scale);
    float g = float(1.0 / s) * kSampleScale;
    l = al * g;
    r = ar * g;
}

float StudioVoice::filterSample(int ch, float x, float drive, float makeup, float g, float k) {
    float v0 = softClip(drive * x) * makeup;
    float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
    float v3 = v0 - ic2_[ch];
    float v1 = a1 * ic1_[ch] + a2 * v3;
    float v2 = ic2_[ch] + a2 * ic1_[ch] + a3 * v3;
    ic1_[ch] = flush(2 * v1 - ic1_[ch]);
    ic2_[ch] = flush(2 * v2 - ic2_[ch]);
    return v2;
}

float StudioVoice::distortSample(int ch, float x, float drive, float tone, float makeup) {
    constexpr int H = kOsHalf;
    float* in = osIn_[ch];
    in[osPos_] = in[osPos_ + H] = x;
    // Interpolated phase from the last H inputs (oldest first in the window).
    const float* w = in + osPos_ + 1;
    float a = dot(osCoef_, w);  // the kernel is symmetric: no need to reverse the window
    float b = in[osPos_ + H - (H / 2 - 1)];  // the delayed phase: the input half a window back
    float sa = softClip(drive * a), sb = softClip(drive * b);
    float* B = osB_[ch];
    B[osPos_] = B[osPos_ + H] = sb;
    float* A = osA_[ch];
    A[osPos_] = sa;
    float y = dot(osCoef_, B + osPos_ + 1);
    int back = osPos_ - (H / 2 - 1);
    y = 0.5f * y + 0.5f * A[back < 0 ? back + H : back];
    float& st = toneState_[ch];
    st = flush(st + tone * (y - st));
    return st * makeup;
}

float StudioVoice::robotSample(int ch, float x) {
    std::vector<float>& cb = comb_[ch];
    const int n = int(cb.size());
    int rp = combPos_ - combDelay_;
    if (rp < 0) rp += n;
    float past = cb[size_t(rp)];
    float ring = x * carrierSin_;
    float c = ring + 0.55f * past;
    cb[size_t(combPos_)] = flush(c);
    return 0.8f * c;
}

void StudioVoice::renderFrame(float& l, float& r) {
    l = r = 0;
    if (seqRunning_) {
        int semitones = 0;
        if (seq_.Tick(semitones)) startNote(semitones);
        noteFrame(notes_[0], l, r);
        noteFrame(notes_[1], l, r);
    } else if (stretchOn_) {
        stretch_.Next(loop_, l, r);
        // A single pass ends once its last frame went in and the stretcher's tail has died away.
        if (!loop_ && stretch_.SourceFed()) sourceDone_ = true;
        return;
    } else if (!sourceDone_) {
        if (loop_) {
            if (pos_ >= double(frames_)) pos_ = std::fmod(pos_, double(frames_));
        } else if (pos_ >= double(frames_) + kHalfTaps * std::max(1.0, step_)) {
            sourceDone_ = true;
        }
        if (!sourceDone_) {
            if (step_ == 1.0 && pos_ == std::floor(pos_)) {  // at its own pitch and rate: the frames as they are
                if (pos_ < double(frames_)) {
                    const int16_t* p = data_ + int64_t(pos_) * channels_;
                    l = float(p[0]) * kSampleScale;
                    r = float(p[channels_ - 1]) * kSampleScale;
                }
            } else {
                readSource(pos_, std::max(1.0, step_), l, r);
            }
            pos_ += step_;
        }
    }

    // Filter: a saturating drive into a zero-delay-feedback state-variable low-pass; its minimum
    // resonance is Butterworth, its maximum close to self-oscillation and still stable.
    float e = led_[0].Next();
    if (e > 0) {
        float lc = logCut_.Next();
        if (lc != lastLogCut_) {
            double f = std::min(std::exp2(double(lc)), 0.45 * rate_);
            filtG_ = float(std::tan(M_PI * f / rate_));
            lastLogCut_ = lc;
        }
        float k = 1.41421356f * (1.0f - 0.98f * res_.Next());
        float drive = drive_.Next(), fv = filtVol_.Next();
        float makeup = 1.0f / std::sqrt(drive);
        float fl = filterSample(0, l, drive, makeup, filtG_, k) * fv;
        float fr = filterSample(1, r, drive, makeup, filtG_, k) * fv;
        l += e * (fl - l);
        r += e * (fr - r);
    } else {
        for (Smooth* s : {&logCut_, &res_, &drive_, &filtVol_}) s->Snap();
        ic1_[0] = ic1_[1] = ic2_[0] = ic2_[1] = 0;
    }

    // Distortion: a soft waveshaper at twice the rate, then a one-pole tone.
    e = led_[3].Next();
    if (e > 0) {
        float d = dist_.Next();
        float lt = tone_.Next();
        if (lt != lastTone_) {
            toneCoef_ = float(1.0 - std::exp(-2.0 * M_PI * std::exp2(double(lt)) / rate_));
            lastTone_ = lt;
        }
        float makeup = 1.0f / std::sqrt(d);
        float dl = distortSample(0, l, d, toneCoef_, makeup), dr = distortSample(1, r, d, toneCoef_, makeup);
        osPos_ = (osPos_ + 1) % kOsHalf;
        l += e * (dl - l);
        r += e * (dr - r);
    } else {
        dist_.Snap();
        tone_.Snap();
    }

    // Robot: ring modulation by the colour's carrier into a short comb that rings metallic.
    e = led_[2].Next();
    if (e > 0) {
        double hz = std::exp2(double(robotHz_.Next()));
        float wet = robotVol_.Next();
        float rl = robotSample(0, l), rr = robotSample(1, r);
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
        float norm = 1.5f - 0.5f * (c2 * c2 + s2 * s2);
        carrierCos_ = c2 * norm;
        carrierSin_ = s2 * norm;
        l += e * wet * (rl - l);
        r += e * wet * (rr - r);
    } else {
        robotHz_.Snap();
        robotVol_.Snap();
    }

    // Echo: always fed, so that switching it on brings the repeats of what just played. A new
    // time cross-fades between two read positions; feedback crosses the channels through a
    // low-pass and stays below unity, so it dies away.
    {
        const int n = int(echo_[0].size());
        if (xfade_ == 0 && wantDelay_ != delay_) {
            nextDelay_ = wantDelay_;
            xfade_ = xfadeLen_;
        }
        int i = echoPos_ - delay_;
        if (i < 0) i += n;
        float el = echo_[0][size_t(i)], er = echo_[1][size_t(i)];
        if (xfade_ > 0) {
            int j = echoPos_ - nextDelay_;
            if (j < 0) j += n;
            float w = 1.0f - float(xfade_) / float(xfadeLen_ + 1);
            el += w * (echo_[0][size_t(j)] - el);
            er += w * (echo_[1][size_t(j)] - er);
            if (--xfade_ == 0) delay_ = nextDelay_;
        }
        float fb = feedback_.Next();
        const float dampCoef = 0.45f;
        damp_[0] = flush(damp_[0] + dampCoef * (er - damp_[0]));
        damp_[1] = flush(damp_[1] + dampCoef * (el - damp_[1]));
        echo_[0][size_t(echoPos_)] = flush(l + fb * damp_[0]);
        echo_[1][size_t(echoPos_)] = flush(r + fb * damp_[1]);
        echoPos_ = echoPos_ + 1 == n ? 0 : echoPos_ + 1;
        e = led_[1].Next();
        float wet = e * echoVol_.Next();
        l += wet * el;
        r += wet * er;
    }

    e = led_[4].Next();
    float g = 1.0f + e * (volume_.Next() - 1.0f);
    l *= g;
    r *= g;
}

void StudioVoice::Render(float* out, int frames) {
    if (state_ == State::Idle) {
        if (metro_.Running()) metro_.Render(out, frames);  // the metronome may click alone
        rendered_ += frames;
        return;
    }
    float peak = 0;
    int done = 0;
    rendering_ = true;
    for (; done < frames && state_ != State::Idle; ++done, ++rendered_) {
        float l, r;
        renderFrame(l, r);
        if (state_ == State::Fading) {
            float g = float(fade_) / float(fadeLen_ + 1);
            l *= g;
            r *= g;
            if (--fade_ <= 0) {
                state_ = State::Idle;
                silence();
                if (pendingLoad_) begin();
            }
        }
        out[2 * done] += l;
        out[2 * done + 1] += r;
        metro_.Next(out[2 * done], out[2 * done + 1]);
        float a = std::max(std::fabs(l), std::fabs(r));
        peak = std::max(peak, a);
        ++frameClock_;
        // A sound played once ends when its effects have died away.
        if (sourceDone_ && state_ == State::Playing) {
            quietFrames_ = a < 1e-5f ? quietFrames_ + 1 : 0;
            // Quiet for longer than the echo takes to come back: nothing is left to sound.
            if (quietFrames_ > rate_ / 4 + (led_[1].target > 0 ? std::max(delay_, nextDelay_) : 0)) {
                state_ = State::Idle;
                silence();
            }
        }
    }
    rendering_ = false;
    if (done < frames && metro_.Running()) metro_.Render(out + 2 * done, frames - done);
    rendered_ += frames - done;
    clock_.store(seqRunning_ ? seq_.Clock() : frameClock_, std::memory_order_release);
    int level = int(std::min(peak, 1.0f) * 32767.0f);
    if (level > peak_.load(std::memory_order_relaxed)) peak_.store(level, std::memory_order_relaxed);
    sounding_.store(state_ != State::Idle, std::memory_order_release);
    publishFloor();
}

}  // namespace nubo
