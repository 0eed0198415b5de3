#include "engine/audio/studio_voice.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/audio/kaiser.h"

namespace nubo {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr int kTableRes = 512;  // kernel points per zero crossing
constexpr int kTableSize = StudioVoice::kHalfTaps * kTableRes + 2;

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

}  // namespace

StudioVoice::StudioVoice() {
    kernel();
    // Defaults: every effect off, sliders in the middle, key 12, looped.
    for (int& v : value_) v = 16384;
    for (int p = kFilterLed; p <= kVolLed; ++p) value_[p] = 0;
    value_[kLoopMode] = 1;
    value_[kTaste] = 12;
    SetRate(44100);
}

void StudioVoice::SetRate(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    effects_.SetRate(rate_);
    fadeLen_ = std::max(16, int(rate_ * 0.006));
    cutLen_ = std::max(16, int(rate_ * 0.003));
    seq_.SetRate(rate_);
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
    switch (p) {
        case kLoopMode: loop_ = value_[p] != 0; break;
        case kTaste: step_ = stepFor(value_[p]); break;
        default: effects_.Set(p, value_[p]); break;
    }
}

void StudioVoice::snapAll() { effects_.Snap(); }

void StudioVoice::silence() {
    effects_.Reset();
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

// The frame the source gives: its note(s) in matrix mode, the stretcher's, or the source read at
// the key's pitch. False for a stretched frame, which skips the effects.
bool StudioVoice::sourceFrame(float& l, float& r) {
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
        return false;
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
    return true;
}

void StudioVoice::renderFrame(float& l, float& r) {
    if (sourceFrame(l, r)) effects_.Process(l, r);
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
            if (quietFrames_ > rate_ / 4 + effects_.echo.TailFrames()) {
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
