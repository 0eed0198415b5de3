/*
 * Wraps a libebur128 state behind an opaque pointer: Start makes a fresh stereo state for
 * integrated loudness, range and true peak, Add feeds interleaved float frames, and Result reads
 * the figures out.
 */
#include "engine/audio/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {
ebur128_state* stateOf(void* p) { return static_cast<ebur128_state*>(p); }
void destroy(void*& p) {
    ebur128_state* st = stateOf(p);
    // ebur128_destroy takes the pointer's address; p is cleared so a later destroy or Add sees no
    // state.
    if (st) ebur128_destroy(&st);
    p = nullptr;
}
}  // namespace

LoudnessMeter::~LoudnessMeter() { destroy(st_); }

void LoudnessMeter::Start(int rate) {
    destroy(st_);
    st_ = ebur128_init(2, unsigned(rate), EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
}

void LoudnessMeter::Add(const float* lr, int64_t frames) {
    if (!st_ || frames <= 0) return;
    ebur128_add_frames_float(stateOf(st_), lr, size_t(frames));
}

Loudness LoudnessMeter::Result() const {
    Loudness l;
    if (!st_) return l;
    double v = 0;
    if (ebur128_loudness_global(stateOf(st_), &v) != EBUR128_SUCCESS) return l;
    l.integrated = v;  // -HUGE_VAL for silence
    if (ebur128_loudness_range(stateOf(st_), &v) == EBUR128_SUCCESS) l.range = v;
    double peak = 0;
    for (unsigned ch = 0; ch < 2; ++ch)
        if (ebur128_true_peak(stateOf(st_), ch, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
    // The louder channel's linear true peak becomes dBTP: 0.5 gives about -6.0, and a zero peak
    // gives -HUGE_VAL.
    l.truePeak = peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    l.valid = true;
    return l;
}

}  // namespace nubo
