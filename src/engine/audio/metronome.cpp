/*
 * Generates metronome clicks one output frame at a time: Next checks whether the frame counter t_
 * has reached the next beat's frame, restarts the click with accent or beat gain, and mixes it in
 * by linear interpolation. Beat frames come from beatFrame on an anchored grid; Start, Follow and
 * Anchor move that grid against t_, which only Next advances.
 */
#include "engine/audio/metronome.h"

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {

constexpr float kScale = 1.0f / 32768.0f;
constexpr float kAccent = 1.0f, kBeat = 0.6f;

}  // namespace

void Metronome::SetRate(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    at_ = -1;
}

void Metronome::SetClick(const int16_t* data, int64_t frames, int channels) {
    click_ = frames > 0 ? data : nullptr;
    clickFrames_ = click_ ? frames : 0;
    clickChannels_ = channels == 1 ? 1 : 2;
    at_ = -1;
}

// Rounded to the nearest frame from the grid's start: whole frames of a fractional beat never add up.
int64_t Metronome::beatFrame(int64_t k) const {
    const int64_t num = int64_t(rate_) * 60;
    // Rounds k x rate x 60 / bpm to nearest by adding half the divisor: at 44100 Hz and 140 bpm,
    // beat 1 is (5292000 + 140) / 280 = 18900 frames after the anchor.
    return anchor_ + (2 * k * num + bpm_) / (2 * int64_t(bpm_));
}

void Metronome::Start(int bpm) {
    bpm = std::clamp(bpm, 20, 999);
    if (on_ && bpm == bpm_) return;
    if (on_) {
        // The same share of the beat is gone at the new tempo: the clicks stay with the loop.
        int64_t prev = beat_ > 0 ? beatFrame(beat_ - 1) : next_ - int64_t(std::llround(rate_ * 60.0 / bpm_));
        // phase is the share of the current beat already gone, 0 to 1; with no earlier beat on the
        // grid, the previous one is taken one rounded beat before next_.
        double span = double(next_ - prev);
        double phase = span > 0 ? std::clamp(double(t_ - prev) / span, 0.0, 1.0) : 0.0;
        bpm_ = bpm;
        double beat = double(rate_) * 60.0 / bpm_;
        // Example: 40% of the beat gone and a new beat of 20000 frames: the new grid's beat 0
        // falls 12000 frames ahead.
        anchor_ = t_ + int64_t(std::llround((1.0 - phase) * beat));
        beat_ = 0;
        next_ = anchor_;
        return;
    }
    bpm_ = bpm;
    on_ = true;
    // The next beat of the grid that runs since the anchor.
    int64_t k = (t_ - anchor_) * bpm_ / (int64_t(rate_) * 60);
    while (beatFrame(k) < t_) ++k;
    // The division estimates k from below; the loop steps past beats whose rounded frame is still
    // before t_.
    beat_ = k;
    next_ = beatFrame(k);
    counted_ = k;
}

void Metronome::Stop() { on_ = false; }

void Metronome::Follow(int bpm, int64_t framesAgo) {
    anchor_ = t_ - std::max<int64_t>(0, framesAgo);
    on_ = false;
    Start(bpm);
}

void Metronome::Anchor() {
    anchor_ = next_ = t_;
    beat_ = 0;
    counted_ = 0;
}

void Metronome::Next(float& l, float& r) {
    if (on_ && t_ >= next_) {
        at_ = 0;
        gain_ = counted_ % 4 == 0 ? kAccent : kBeat;
        ++counted_;
        next_ = beatFrame(++beat_);
    }
    if (at_ >= 0 && click_) {
        int64_t i = int64_t(at_);
        double f = at_ - double(i);
        const int16_t* p = click_ + i * clickChannels_;
        // For a mono click clickChannels_ - 1 is 0, so both sides read the same sample.
        float a = float(p[0]), b = float(p[clickChannels_ - 1]);
        if (f > 0 && i + 1 < clickFrames_) {
            const int16_t* q = p + clickChannels_;
            a += float(f) * (float(q[0]) - a);
            b += float(f) * (float(q[clickChannels_ - 1]) - b);
        }
        l += a * kScale * gain_;
        r += b * kScale * gain_;
        // The click is stepped at 44.1 kHz whatever the output rate, so it keeps its pitch; at
        // 48000 Hz it advances about 0.919 frames.
        at_ += 44100.0 / rate_;
        if (at_ >= double(clickFrames_)) at_ = -1;
    }
    ++t_;
}

void Metronome::Render(float* out, int frames) {
    for (int i = 0; i < frames; ++i) Next(out[2 * i], out[2 * i + 1]);
}

}  // namespace nubo
