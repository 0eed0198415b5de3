#include "engine/audio/tempo_stage.h"

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include "engine/audio/float_env.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace nubo {

class TempoConverter {
public:
    soxr_t soxr = nullptr;
    double ratio = 1.0;
    int64_t serial = 0;
    int64_t skip = 0;  // output frames made from the priming silence still inside the converter
    TempoStage::Kind kind = TempoStage::Kind::Resample;
    // A stretcher's: the block being gathered (planar) and room for what it gives back.
    std::unique_ptr<RubberBand::RubberBandStretcher> rb;
    std::vector<float> in[2], out[2];
    int gathered = 0;
};

namespace {

// Room for the output of several Process calls at the highest ratio: during a fade the old
// converter runs ahead while the new one fills its filter.
constexpr int kBufferFrames = int(TempoStage::kMaxInput * TempoStage::kMaxRatio) * 4 + 4096;

// Priming: silence in blocks eight times the largest render call, until the converter has seen
// enough of it at both ends. Its fifos then have the size that later calls need, so they never
// grow (allocate) on the render side.
constexpr int kPrimeBlock = TempoStage::kMaxInput * 8;
constexpr int64_t kPrimeInput = 4 * kPrimeBlock;
constexpr int64_t kPrimeOutput = kPrimeBlock;

// How much silence primes a converter: at least the minimum, and a length that the ratio turns
// into a whole number of output frames (as near as 64k tries get), so that the stream proper
// starts exactly on an output frame rather than up to a frame early.
int64_t primeLength(double ratio) {
    int64_t least = std::max<int64_t>(kPrimeInput, int64_t(std::ceil(double(kPrimeOutput) / ratio)));
    int64_t best = least;
    double bestOff = 1.0;
    for (int64_t n = least; n < least + 65536 && bestOff > 1e-9; ++n) {
        double x = double(n) * ratio;
        double off = std::fabs(x - std::round(x));
        if (off < bestOff) {
            bestOff = off;
            best = n;
        }
    }
    return best;
}

}  // namespace

double TempoStage::Clamp(double ratio) { return std::clamp(ratio, 1.0 / kMaxRatio, kMaxRatio); }

namespace {

constexpr int kStretchOut = 4096;  // frames taken from a stretcher at a time

// Rubber Band's real-time mode stretches a stream as it comes: one thread, both channels together
// (the stereo image stays put). Primed with its preferred lead-in of silence, whose output (its
// start delay) the lane drops, so that output frame n is timeline frame n / ratio.
TempoConverter* makeStretcher(double ratio, int64_t serial, TempoStage::Kind kind, int outputRate) {
    using RB = RubberBand::RubberBandStretcher;
    RB::Options o = RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionChannelsTogether |
                    (kind == TempoStage::Kind::KeyLockFiner ? RB::OptionEngineFiner | RB::OptionWindowShort : RB::OptionEngineFaster);
    const double pitch = 44100.0 / double(outputRate > 0 ? outputRate : 44100);
    auto* c = new TempoConverter;
    c->kind = kind;
    c->ratio = ratio;
    c->serial = serial;
    c->rb = std::make_unique<RB>(44100, 2, o, ratio, pitch);
    c->rb->setMaxProcessSize(TempoStage::kMaxInput);
    for (int ch = 0; ch < 2; ++ch) {
        c->in[ch].assign(TempoStage::kMaxInput, 0.0f);
        c->out[ch].assign(kStretchOut, 0.0f);
    }
    const float* chans[2] = {c->in[0].data(), c->in[1].data()};
    for (int64_t pad = int64_t(c->rb->getPreferredStartPad()); pad > 0;) {
        int n = int(std::min<int64_t>(pad, TempoStage::kMaxInput));
        c->rb->process(chans, size_t(n), false);
        pad -= n;
    }
    c->skip = int64_t(c->rb->getStartDelay());
    return c;
}

}  // namespace

TempoConverter* TempoStage::Make(double ratio, int64_t serial, Kind kind, int outputRate) {
    StandardFloatScope standard;  // the filter is designed here
    ratio = Clamp(ratio);
    // A stretcher runs at ratio 1 too: a tempo change then always glides on one stretcher.
    if (kind != Kind::Resample) return makeStretcher(ratio, serial, kind, outputRate);
    if (ratio == 1.0) return nullptr;
    // HQ (20 bits): about five times as fast as libsamplerate's fastest sinc at 30 dB less distortion.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t rt = soxr_runtime_spec(1);  // never threads on the audio callback
    soxr_error_t err = nullptr;
    soxr_t s = soxr_create(1.0, ratio, 2, &err, &io, &q, &rt);
    if (err || !s) return nullptr;
    auto* c = new TempoConverter;
    c->soxr = s;
    c->ratio = ratio;
    c->serial = serial;
    std::vector<float> zeros(size_t(kPrimeBlock) * 2, 0.0f);
    std::vector<float> out((size_t(std::ceil(kPrimeBlock * ratio)) + 4096) * 2);
    const int64_t prime = primeLength(ratio);
    int64_t fed = 0, made = 0;
    size_t idone = 0, odone = 0;
    while (fed < prime) {
        size_t k = size_t(std::min<int64_t>(kPrimeBlock, prime - fed));
        soxr_process(s, zeros.data(), k, &idone, out.data(), out.size() / 2, &odone);
        fed += int64_t(k);
        made += int64_t(odone);
    }
    do {  // no input this time (not the end of the stream): what the converter can still give
        soxr_process(s, zeros.data(), 0, &idone, out.data(), out.size() / 2, &odone);
        made += int64_t(odone);
    } while (odone > 0);
    // The stream proper starts at input frame `fed`, which is output frame fed x ratio.
    c->skip = std::max<int64_t>(0, int64_t(std::llround(double(fed) * ratio)) - made);
    return c;
}

void TempoStage::Free(TempoConverter* c) {
    if (!c) return;
    if (c->soxr) soxr_delete(c->soxr);
    delete c;
}

int64_t TempoStage::SerialOf(const TempoConverter* c) { return c ? c->serial : 0; }

void TempoStage::Lane::Start(TempoConverter* c, double r) {
    conv = c;
    ratio = c ? c->ratio : Clamp(r);
    fed = 0;
    skip = c ? c->skip : 0;
    taken = 0;
    count = read = 0;
}

void TempoStage::Lane::Feed(const float* in, int frames) {
    if (read == count) {
        count = read = 0;
    } else if (kBufferFrames - count < 2 * kMaxInput * kMaxRatio) {  // rarely: copies cost time
        std::memmove(buf.data(), buf.data() + size_t(read) * 2, size_t(Avail()) * 2 * sizeof(float));
        count -= read;
        read = 0;
    }
    float* o = buf.data() + size_t(count) * 2;
    int room = kBufferFrames - count;
    fed += frames;
    if (!conv) {
        int n = std::min(frames, room);
        std::memcpy(o, in, size_t(n) * 2 * sizeof(float));
        count += n;
        return;
    }
    int made = 0;
    if (conv->rb) {
        made = stretch(in, frames, o, room);
    } else {
        size_t idone = 0, odone = 0;
        soxr_process(conv->soxr, in, size_t(frames), &idone, o, size_t(room), &odone);
        made = int(odone);
    }
    if (skip > 0) {
        int d = int(std::min<int64_t>(skip, made));
        std::memmove(o, o + size_t(d) * 2, size_t(made - d) * 2 * sizeof(float));
        made -= d;
        skip -= d;
    }
    count += made;
}

// Gathers the input into whole blocks for the stretcher and moves what it gives back to o.
int TempoStage::Lane::stretch(const float* in, int frames, float* o, int room) {
    TempoConverter& c = *conv;
    int made = 0;
    auto drain = [&] {
        float* outs[2] = {c.out[0].data(), c.out[1].data()};
        while (made < room) {
            int avail = c.rb->available();
            if (avail <= 0) break;
            int n = int(c.rb->retrieve(outs, size_t(std::min({avail, kStretchOut, room - made}))));
            if (n <= 0) break;
            float* d = o + size_t(made) * 2;
            for (int i = 0; i < n; ++i) {
                d[2 * i] = c.out[0][size_t(i)];
                d[2 * i + 1] = c.out[1][size_t(i)];
            }
            made += n;
        }
    };
    drain();  // whatever the last call had no room for
    const float* chans[2] = {c.in[0].data(), c.in[1].data()};
    for (int i = 0; i < frames; ++i) {
        c.in[0][size_t(c.gathered)] = in[2 * i];
        c.in[1][size_t(c.gathered)] = in[2 * i + 1];
        if (++c.gathered == kMaxInput) {
            c.rb->process(chans, size_t(kMaxInput), false);
            c.gathered = 0;
            drain();
        }
    }
    return made;
}

TempoStage::TempoStage() {
    for (Lane& l : lanes_) l.buf.assign(size_t(kBufferFrames) * 2, 0.0f);
}

void TempoStage::Reset(TempoConverter* c, double ratio) {
    lanes_[0].Start(c, ratio);
    lanes_[1].Start(nullptr, 1.0);
    cur_ = 0;
    fading_ = false;
    pending_ = false;
    pendingConv_ = nullptr;
}

void TempoStage::Switch(TempoConverter* c, double ratio) {
    if (fading_ || pending_) {
        pending_ = true;
        pendingConv_ = c;
        pendingRatio_ = ratio;
        return;
    }
    beginFade(c, ratio);
}

void TempoStage::beginFade(TempoConverter* c, double ratio) {
    Lane& a = lanes_[cur_];
    double r = c ? c->ratio : Clamp(ratio);
    const Kind kind = c ? c->kind : Kind::Resample;
    const Kind running = a.conv ? a.conv->kind : Kind::Resample;
    if (r == a.ratio && kind == running) return;  // the same tempo: keep the running converter
    if (kind == running && a.conv && a.conv->rb && c && c->rb) {
        adopt(a, c);
        return;
    }
    // The new lane starts with the input from here on; the two play the same timeline frame
    // halfway through the fade (the old one at its output frame for that input, the rest follows
    // from the ratios), so they drift apart by only half as much at either end.
    int64_t made = a.taken + a.Avail();
    double here = a.conv ? double(a.fed) * a.ratio : double(made);
    int64_t at = int64_t(std::llround(here + kFade / 2.0 * (a.ratio / r - 1.0)));
    fadeAt_ = std::max(at, made);
    lanes_[1 - cur_].Start(c, r);
    fading_ = true;
}

// Another tempo on a running stretcher: it glides to the new ratio by itself, where a cross-fade
// between two stretchers could cancel (their phases differ). The lane goes on with the new
// converter (its serial), which takes over the running stretcher; the fresh one it came with goes
// back in the old converter, to be freed with it. Swapping moves no memory.
void TempoStage::adopt(Lane& a, TempoConverter* c) {
    TempoConverter& old = *a.conv;
    std::swap(old.rb, c->rb);
    for (int ch = 0; ch < 2; ++ch) {
        std::swap(old.in[ch], c->in[ch]);
        std::swap(old.out[ch], c->out[ch]);
    }
    std::swap(old.gathered, c->gathered);
    c->rb->setTimeRatio(c->ratio);
    // From here the counts start over at the new ratio, with what the stretcher still holds.
    const int64_t held = std::max<int64_t>(0, a.fed - int64_t(std::ceil(double(a.taken) / a.ratio)));
    a.conv = c;
    a.ratio = c->ratio;
    a.fed = held;
    a.taken = 0;
}

void TempoStage::endFade() {
    lanes_[cur_].Start(nullptr, 1.0);
    cur_ = 1 - cur_;
    fading_ = false;
}

double TempoStage::Ratio() const {
    if (pending_) return pendingConv_ ? pendingConv_->ratio : Clamp(pendingRatio_);
    return lanes_[fading_ ? 1 - cur_ : cur_].ratio;
}

bool TempoStage::Idle() const {
    return !fading_ && !pending_ && !lanes_[cur_].conv && lanes_[cur_].Avail() == 0;
}

int64_t TempoStage::OldestSerial(int64_t above) const {
    int64_t s = above;
    auto hold = [&s](const TempoConverter* c) {
        if (c) s = std::min(s, c->serial);
    };
    hold(lanes_[cur_].conv);
    if (fading_) hold(lanes_[1 - cur_].conv);
    if (pending_) hold(pendingConv_);
    return s;
}

void TempoStage::Process(const float* in, int frames) {
    frames = std::clamp(frames, 0, kMaxInput);
    if (pending_ && !fading_) {
        pending_ = false;
        beginFade(pendingConv_, pendingRatio_);
        pendingConv_ = nullptr;
    }
    lanes_[cur_].Feed(in, frames);
    if (fading_) lanes_[1 - cur_].Feed(in, frames);
}

int TempoStage::Buffered() const { return lanes_[cur_].Avail(); }

int64_t TempoStage::HeldInput() const {
    const Lane& l = lanes_[fading_ ? 1 - cur_ : cur_];
    return std::max<int64_t>(0, l.fed - int64_t(std::ceil(double(l.taken) / l.ratio)));
}

int TempoStage::Take(float* out, int frames) {
    int got = 0;
    while (got < frames) {
        Lane& a = lanes_[cur_];
        float* o = out + size_t(got) * 2;
        int n = frames - got;
        if (!fading_ || a.taken < fadeAt_) {
            if (fading_) n = int(std::min<int64_t>(n, fadeAt_ - a.taken));
            n = std::min(n, a.Avail());
            if (n == 0) break;
            std::memcpy(o, a.buf.data() + size_t(a.read) * 2, size_t(n) * 2 * sizeof(float));
            a.read += n;
            a.taken += n;
        } else {
            Lane& b = lanes_[1 - cur_];
            n = std::min({n, a.Avail(), b.Avail(), int(kFade - b.taken)});
            if (n == 0) break;
            const float* x = a.buf.data() + size_t(a.read) * 2;
            const float* y = b.buf.data() + size_t(b.read) * 2;
            for (int i = 0; i < n; ++i) {
                float w = float(b.taken + i + 1) / float(kFade + 1);
                o[2 * i] = x[2 * i] + (y[2 * i] - x[2 * i]) * w;
                o[2 * i + 1] = x[2 * i + 1] + (y[2 * i + 1] - x[2 * i + 1]) * w;
            }
            a.read += n;
            a.taken += n;
            b.read += n;
            b.taken += n;
            if (b.taken == kFade) endFade();
        }
        got += n;
    }
    return got;
}

}  // namespace nubo
