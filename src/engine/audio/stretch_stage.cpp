#include "engine/audio/stretch_stage.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/audio/float_env.h"

namespace nubo {

namespace {

using RB = RubberBand::RubberBandStretcher;
constexpr float kScale = 1.0f / 32768.0f;
// More blocks than this without output means the stretcher is stuck: silence instead of a hang.
constexpr int kMaxBlocksPerRefill = 256;

// Onsets: the level (summed squares of both channels) of the kPost frames from a frame against
// that of the kPre before it. A rise of kRise times (9 dB) above kFloor (-40 dBFS) is an onset;
// it begins with its first frame above kFirst times the level before.
constexpr int kPre = 1024, kPost = 64;
constexpr double kRise = 8.0, kFirst = 16.0;
constexpr double kFloor = 2.0 * 328.0 * 328.0;

// The rate converter: a Kaiser-windowed sinc of kHalf taps a side at unit scale.
constexpr int kHalf = 16;
constexpr int kTableRes = 256;
constexpr int kRing = 2048;  // stretched frames kept for it (a power of two)

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

struct StretchStage::Lane {
    std::unique_ptr<RB> rb;
    std::vector<float> in[2], out[2];
    int have = 0, at = 0;      // frames in out, and the next one to hand out
    int64_t skip = 0;          // output frames still to drop: the stretcher's start delay
    int64_t pos = 0;           // next source frame to feed (unwrapped: passes of a loop count on)
    int64_t end = INT64_MAX;   // from this source frame on it is fed silence
    bool on = false;
};

StretchStage::StretchStage() = default;
StretchStage::~StretchStage() = default;

void StretchStage::Configure(int outputRate, Kind kind) {
    StandardFloatScope standard;  // the engines' windows and filters are made here
    rate_ = outputRate > 0 ? outputRate : 44100;
    kind_ = kind;
    // One thread, both channels together (the stereo image stays put), no pitch change: the
    // converter below does the rate.
    RB::Options o = RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionChannelsTogether |
                    (kind == Kind::Finer ? RB::OptionEngineFiner : RB::OptionEngineFaster);
    for (auto& lane : lanes_) {
        lane = std::make_unique<Lane>();
        lane->rb = std::make_unique<RB>(44100, 2, o, ratio_, 1.0);
        lane->rb->setMaxProcessSize(kBlock);
        for (int ch = 0; ch < 2; ++ch) {
            lane->in[ch].assign(kBlock, 0.0f);
            lane->out[ch].assign(kOutFrames, 0.0f);
        }
        // R2 grows its output buffers the first time a larger ratio comes: let that happen here,
        // at both ends of the range, and not on the render side when the slider gets there.
        const float* chans[2] = {lane->in[0].data(), lane->in[1].data()};
        for (double r : {kMinRatio, kMaxRatio}) {
            lane->rb->setTimeRatio(r);
            for (int i = 0; i < 8; ++i) lane->rb->process(chans, size_t(kBlock), false);
        }
        lane->rb->reset();
        lane->rb->setTimeRatio(ratio_);
    }
    convert_ = rate_ != 44100;
    kernelScale_ = std::max(1.0, 44100.0 / rate_);
    kernel_.assign(size_t(kHalf * kTableRes + 2), 0.0f);
    const double fc = 0.47, beta = 8.0;  // cut-off below the lower Nyquist frequency, ~80 dB stop band
    for (int i = 0; i <= kHalf * kTableRes; ++i) {
        double x = double(i) / kTableRes, t = x / kHalf;
        double sinc = x == 0 ? 1.0 : std::sin(2 * M_PI * fc * x) / (2 * M_PI * fc * x);
        double w = t >= 1 ? 0.0 : besselI0(beta * std::sqrt(1 - t * t)) / besselI0(beta);
        kernel_[size_t(i)] = float(2 * fc * sinc * w);
    }
    for (auto& r : ring_) r.assign(kRing, 0.0f);
    data_ = nullptr;
    frames_ = 0;
}

void StretchStage::SetRatio(double ratio) {
    ratio = std::clamp(ratio, kMinRatio, kMaxRatio);
    // The source frame sounding now stays where it is; from here on the new ratio counts.
    anchorSource_ += double(t_ - anchorOut_) / ratio_;
    anchorOut_ = t_;
    ratio_ = ratio;
    for (auto& lane : lanes_)
        if (lane) lane->rb->setTimeRatio(ratio_);
    if (onset_ >= 0) onsetOut_ = outputOf(onset_);
}

int64_t StretchStage::outputOf(int64_t u) const {
    return anchorOut_ + int64_t(std::llround((double(u) - anchorSource_) * ratio_));
}

void StretchStage::Start(const int16_t* data, int64_t frames, int channels) {
    data_ = data;
    frames_ = data ? frames : 0;
    channels_ = channels == 1 ? 1 : 2;
    cur_ = 0;
    join_ = 0;
    t_ = anchorOut_ = 0;
    anchorSource_ = 0;
    onceEnd_ = frames_;
    looped_ = false;
    onset_ = -1;
    for (auto& lane : lanes_)
        if (lane) lane->on = false;  // the first frame asked for starts the first lane
    made_ = n_ = 0;
    for (auto& r : ring_) std::fill(r.begin(), r.end(), 0.0f);
}

bool StretchStage::SourceFed() const {
    const Lane* lane = lanes_[cur_].get();
    return !lane || !lane->on ? frames_ <= 0 : lane->pos >= onceEnd_;
}

void StretchStage::sourceAt(int64_t u, bool loop, float& l, float& r) const {
    l = r = 0.0f;
    if (u < 0 || frames_ <= 0 || (!loop && u >= onceEnd_)) return;
    const int16_t* p = data_ + (u % frames_) * channels_;
    l = float(p[0]) * kScale;
    r = float(p[channels_ - 1]) * kScale;
}

int64_t StretchStage::energyAt(int64_t u, bool loop) const {
    if (u < 0 || frames_ <= 0 || (!loop && u >= onceEnd_)) return 0;
    const int16_t* p = data_ + (u % frames_) * channels_;
    const int64_t a = p[0], b = p[channels_ - 1];
    return a * a + b * b;
}

void StretchStage::rescan(int64_t from, bool loop) {
    onset_ = -1;
    scan_ = from;
    pre_ = post_ = 0;
    for (int64_t u = from - kPre; u < from; ++u) pre_ += energyAt(u, loop);
    for (int64_t u = from; u < from + kPost; ++u) post_ += energyAt(u, loop);
}

void StretchStage::scan(int64_t upTo, bool loop) {
    while (onset_ < 0 && scan_ < upTo) {
        const double before = double(pre_) / kPre;
        if (double(post_) / kPost > kRise * before + kFloor) {
            int64_t first = scan_;
            while (first < scan_ + kPost - 1 && double(energyAt(first, loop)) <= kFirst * before + kFloor / 4) ++first;
            onset_ = first;
            onsetOut_ = outputOf(onset_);
            return;
        }
        pre_ += energyAt(scan_, loop) - energyAt(scan_ - kPre, loop);
        post_ += energyAt(scan_ + kPost, loop) - energyAt(scan_, loop);
        ++scan_;
    }
}

// A fresh stretcher whose first output frame is source frame `at`: primed with the source before
// it (silence at the start), that priming's output dropped.
void StretchStage::begin(Lane& lane, int64_t at, bool loop) {
    lane.rb->reset();
    lane.rb->setTimeRatio(ratio_);
    lane.have = lane.at = 0;
    lane.pos = at;
    lane.end = INT64_MAX;
    lane.on = true;
    int64_t pad = int64_t(lane.rb->getPreferredStartPad());
    lane.skip = int64_t(lane.rb->getStartDelay());
    const float* chans[2] = {lane.in[0].data(), lane.in[1].data()};
    for (int64_t u = at - pad; pad > 0;) {
        int n = int(std::min<int64_t>(pad, kBlock));
        for (int i = 0; i < n; ++i, ++u) {
            if (at > 0) sourceAt(u, loop, lane.in[0][size_t(i)], lane.in[1][size_t(i)]);
            else lane.in[0][size_t(i)] = lane.in[1][size_t(i)] = 0.0f;
        }
        lane.rb->process(chans, size_t(n), false);
        pad -= n;
    }
    rescan(at + kMinGap, loop);
}

// One block of the source, silence from the lane's end on. The block is searched for an onset
// first: from there the next lane takes over, and this one gets silence.
void StretchStage::feed(Lane& lane, bool loop) {
    if (&lane == lanes_[cur_].get() && onset_ < 0) {
        scan(lane.pos + kBlock, loop);
        if (onset_ >= 0) lane.end = onset_;
    }
    float* l = lane.in[0].data();
    float* r = lane.in[1].data();
    for (int i = 0; i < kBlock; ++i, ++lane.pos) {
        if (lane.pos < lane.end) sourceAt(lane.pos, loop, l[i], r[i]);
        else l[i] = r[i] = 0.0f;
    }
    const float* chans[2] = {l, r};
    lane.rb->process(chans, size_t(kBlock), false);
}

bool StretchStage::refill(Lane& lane, bool loop) {
    lane.have = lane.at = 0;
    for (int blocks = 0; lane.rb->available() <= 0; ++blocks) {
        if (blocks == kMaxBlocksPerRefill) return false;
        feed(lane, loop);
    }
    float* outs[2] = {lane.out[0].data(), lane.out[1].data()};
    lane.have = int(lane.rb->retrieve(outs, size_t(std::min(lane.rb->available(), kOutFrames))));
    if (lane.skip > 0) {
        int64_t drop = std::min<int64_t>(lane.skip, lane.have);
        lane.at = int(drop);
        lane.skip -= drop;
    }
    return true;
}

void StretchStage::stretched(bool loop, float& l, float& r) {
    l = r = 0.0f;
    if (!lanes_[0] || !data_ || frames_ <= 0) return;
    if (loop != looped_) {
        // Switched to a single pass: the pass being fed is the last.
        if (!loop) onceEnd_ = (std::max<int64_t>(lanes_[cur_]->pos, 0) / frames_ + 1) * frames_;
        looped_ = loop;
    }
    if (!lanes_[cur_]->on) begin(*lanes_[cur_], 0, loop);
    if (onset_ >= 0 && t_ >= onsetOut_) {
        const int64_t at = onset_;
        cur_ = 1 - cur_;
        begin(*lanes_[cur_], at, loop);
        join_ = kJoin;
    }
    auto take = [&](Lane& lane, float& a, float& b) {
        // A fifo emptied by the start delay takes another refill; a stuck stretcher gives silence.
        for (int tries = 0; lane.at >= lane.have; ++tries) {
            if (tries == 64 || !refill(lane, loop)) {
                a = b = 0.0f;
                return;
            }
        }
        a = lane.out[0][size_t(lane.at)];
        b = lane.out[1][size_t(lane.at)];
        ++lane.at;
    };
    take(*lanes_[cur_], l, r);
    if (join_ > 0) {
        // The lane running so far fades out; the new one comes in within a third of a
        // millisecond, so that its onset keeps its attack and nothing steps.
        Lane& old = *lanes_[1 - cur_];
        float a = 0, b = 0;
        take(old, a, b);
        const int in = kJoin - join_ + 1;
        if (in <= kAttack) {
            const float g = float(in) / float(kAttack + 1);
            l *= g;
            r *= g;
        }
        const float w = float(join_) / float(kJoin + 1);
        l += w * a;
        r += w * b;
        if (--join_ == 0) old.on = false;
    }
    ++t_;
}

void StretchStage::Next(bool loop, float& l, float& r) {
    if (!convert_) {
        stretched(loop, l, r);
        return;
    }
    // Output frame n is stretched frame n x 44100 / rate, read through the kernel around it.
    const int64_t num = n_ * 44100;
    const int64_t xi = num / rate_;
    const double x = double(xi) + double(num % rate_) / rate_;
    const double s = kernelScale_;
    const int64_t span = int64_t(std::ceil(kHalf * s));
    while (made_ <= xi + span) {
        float a, b;
        stretched(loop, a, b);
        ring_[0][size_t(made_ & (kRing - 1))] = a;
        ring_[1][size_t(made_ & (kRing - 1))] = b;
        ++made_;
    }
    const float step = float(kTableRes / s);
    float al = 0, ar = 0;
    for (int64_t i = std::max<int64_t>(0, xi - span + 1); i <= xi + span; ++i) {
        float u = float(std::fabs(x - double(i))) * step;
        int k = int(u);
        if (k >= kHalf * kTableRes) continue;
        float h = kernel_[size_t(k)] + (u - float(k)) * (kernel_[size_t(k) + 1] - kernel_[size_t(k)]);
        al += h * ring_[0][size_t(i & (kRing - 1))];
        ar += h * ring_[1][size_t(i & (kRing - 1))];
    }
    const float g = float(1.0 / s);
    l = al * g;
    r = ar * g;
    ++n_;
}

}  // namespace nubo
