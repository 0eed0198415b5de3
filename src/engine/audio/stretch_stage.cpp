#include "engine/audio/stretch_stage.h"

#include <rubberband/RubberBandStretcher.h>

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/float_env.h"

namespace nubo {

namespace {

using RB = RubberBand::RubberBandStretcher;
constexpr float kScale = 1.0f / 32768.0f;
// More blocks than this without output means the stretcher is stuck: silence instead of a hang.
constexpr int kMaxBlocksPerRefill = 256;

}  // namespace

int StretchParamByName(const char* name, size_t length) {
    static const char* const kNames[] = {"StretchMode", "StretchRegler", "MetroStart", "MetroStop"};
    for (int i = 0; i < 4; ++i)
        if (length == std::strlen(kNames[i]) && strncasecmp(name, kNames[i], length) == 0) return kStretchMode + i;
    return -1;
}

StretchStage::StretchStage() = default;
StretchStage::~StretchStage() = default;

void StretchStage::Configure(int outputRate, Kind kind) {
    StandardFloatScope standard;  // the engines' windows and filters are made here
    rate_ = outputRate > 0 ? outputRate : 44100;
    kind_ = kind;
    // One thread, both channels together (the stereo image stays put); the pitch scale is fixed,
    // so the faster resampler would do, but the output rate is usually 44.1 or 48 kHz and the
    // better one costs little there.
    RB::Options o = RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionChannelsTogether |
                    RB::OptionPitchHighQuality |
                    (kind == Kind::Finer ? RB::OptionEngineFiner : RB::OptionEngineFaster);
    rb_ = std::make_unique<RB>(44100, 2, o, ratio_ * rate_ / 44100.0, 44100.0 / rate_);
    rb_->setMaxProcessSize(kBlock);
    for (int ch = 0; ch < 2; ++ch) {
        in_[ch].assign(kBlock, 0.0f);
        out_[ch].assign(kOutFrames, 0.0f);
    }
    // R2 grows its output buffers the first time a larger ratio comes: let that happen here, at
    // both ends of the range, and not on the render side when the slider gets there.
    const float* chans[2] = {in_[0].data(), in_[1].data()};
    for (double r : {kMinRatio, kMaxRatio}) {
        rb_->setTimeRatio(r * rate_ / 44100.0);
        for (int i = 0; i < 8; ++i) rb_->process(chans, size_t(kBlock), false);
    }
    rb_->reset();
    applyRatio();
    data_ = nullptr;
    frames_ = 0;
    have_ = at_ = 0;
}

void StretchStage::applyRatio() {
    if (rb_) rb_->setTimeRatio(ratio_ * rate_ / 44100.0);
}

void StretchStage::SetRatio(double ratio) {
    ratio_ = std::clamp(ratio, kMinRatio, kMaxRatio);
    applyRatio();
}

void StretchStage::Start(const int16_t* data, int64_t frames, int channels) {
    data_ = data;
    frames_ = data ? frames : 0;
    channels_ = channels == 1 ? 1 : 2;
    pos_ = fed_ = 0;
    have_ = at_ = 0;
    if (!rb_) return;
    rb_->reset();
    applyRatio();
    // Silence before the first frame and the same delay dropped from the output: the first frame
    // out is the stretched first frame in, so a metronome started with it is on the beat.
    int64_t pad = int64_t(rb_->getPreferredStartPad());
    skip_ = int64_t(rb_->getStartDelay());
    std::fill(in_[0].begin(), in_[0].end(), 0.0f);
    std::fill(in_[1].begin(), in_[1].end(), 0.0f);
    const float* chans[2] = {in_[0].data(), in_[1].data()};
    while (pad > 0) {
        int n = int(std::min<int64_t>(pad, kBlock));
        rb_->process(chans, size_t(n), false);
        pad -= n;
    }
}

// One block of the source (wrapped when looped, silence after a single pass).
void StretchStage::feed(bool loop) {
    float* l = in_[0].data();
    float* r = in_[1].data();
    for (int i = 0; i < kBlock; ++i) {
        if (pos_ >= frames_ && loop && frames_ > 0) pos_ = 0;
        if (pos_ < frames_) {
            const int16_t* p = data_ + pos_ * channels_;
            l[i] = float(p[0]) * kScale;
            r[i] = float(p[channels_ - 1]) * kScale;
            ++pos_;
            ++fed_;
        } else {
            l[i] = r[i] = 0.0f;
        }
    }
    const float* chans[2] = {l, r};
    rb_->process(chans, size_t(kBlock), false);
}

bool StretchStage::refill(bool loop) {
    have_ = at_ = 0;
    if (!rb_) return false;
    for (int blocks = 0; rb_->available() <= 0; ++blocks) {
        if (blocks == kMaxBlocksPerRefill) return false;
        feed(loop);
    }
    float* outs[2] = {out_[0].data(), out_[1].data()};
    have_ = int(rb_->retrieve(outs, size_t(std::min(rb_->available(), kOutFrames))));
    if (skip_ > 0) {
        int64_t drop = std::min<int64_t>(skip_, have_);
        at_ = int(drop);
        skip_ -= drop;
    }
    return true;
}

void StretchStage::Next(bool loop, float& l, float& r) {
    // A fifo emptied by the start delay takes another refill; a stuck stretcher gives silence.
    for (int tries = 0; at_ >= have_; ++tries) {
        if (tries == 64 || !refill(loop)) {
            l = r = 0.0f;
            return;
        }
    }
    l = out_[0][size_t(at_)];
    r = out_[1][size_t(at_)];
    ++at_;
}

}  // namespace nubo
