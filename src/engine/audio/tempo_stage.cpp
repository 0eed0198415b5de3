#include "engine/audio/tempo_stage.h"

#include <samplerate.h>

#include <algorithm>
#include <cstring>

namespace nubo {

// Room for one full Process call at the highest ratio, plus the converter's own slack.
static constexpr int kBufferFrames = int(TempoStage::kMaxInput * TempoStage::kMaxRatio) + 4096;

TempoStage::TempoStage() : buf_(size_t(kBufferFrames) * 2) {
    int err = 0;
    // SINC_FASTEST: clean enough for a whole mix (about 97 dB), twice as fast as the medium one.
    src_ = src_new(SRC_SINC_FASTEST, 2, &err);
}

TempoStage::~TempoStage() {
    if (src_) src_delete(src_);
}

void TempoStage::Reset() {
    if (src_) src_reset(src_);
    count_ = read_ = 0;
}

void TempoStage::SetRatio(double ratio) {
    ratio_ = std::clamp(ratio, 1.0 / kMaxRatio, kMaxRatio);
    if (src_) src_set_ratio(src_, ratio_);
}

void TempoStage::Process(const float* in, int frames) {
    if (!src_) return;
    if (read_ == count_) count_ = read_ = 0;
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = std::min(frames, kMaxInput);
    d.src_ratio = ratio_;
    // The buffer holds a whole call's output, so the converter always takes all the input.
    while (d.input_frames > 0) {
        d.data_out = buf_.data() + size_t(count_) * 2;
        d.output_frames = kBufferFrames - count_;
        if (d.output_frames <= 0 || src_process(src_, &d) != 0) return;
        count_ += int(d.output_frames_gen);
        if (d.input_frames_used == 0 && d.output_frames_gen == 0) return;
        d.data_in += d.input_frames_used * 2;
        d.input_frames -= d.input_frames_used;
    }
}

int TempoStage::Take(float* out, int frames) {
    int n = std::min(frames, count_ - read_);
    std::memcpy(out, buf_.data() + size_t(read_) * 2, size_t(n) * 2 * sizeof(float));
    read_ += n;
    return n;
}

}  // namespace nubo
