/*
 * Turns captured input into a stereo take lined up with what was heard. Each callback is gained,
 * made stereo, and either pushed to the armed TakeWriter or kept in a one-second history ring. Arm
 * bumps a serial and hands over the writer. Once heard_ is no longer kUnknown, Captured works out
 * the input frame where the take begins, replays the history from there and then streams later
 * frames straight on. Captured does nothing until Prepare has allocated scratch_.
 */
#include "engine/audio/recorder.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/take_writer.h"

namespace nubo {

namespace {

constexpr int kChunk = 4096;

}  // namespace

void Recorder::Prepare(int rate, int latencyFrames) {
    rate_ = std::max(rate, 1);
    latency_ = std::max(latencyFrames, 0);
    scratch_.assign(size_t(kChunk) * 2, 0.0f);
    zeros_.assign(size_t(kChunk) * 2, 0.0f);
    // One second of input; an offset reaching back further than this comes out as silence in
    // pushRange.
    historyFrames_ = rate_;
    history_.assign(size_t(historyFrames_) * 2, 0.0f);
    count_ = 0;
    seenSerial_ = armSerial_.load(std::memory_order_acquire);
    begun_ = false;
}

void Recorder::Arm(TakeWriter* writer, int64_t offsetNs) {
    heard_.store(kUnknown, std::memory_order_release);
    offsetNs_.store(offsetNs, std::memory_order_release);
    // Captured compares this serial with seenSerial_ to tell a new take from the one already
    // running.
    armSerial_.fetch_add(1, std::memory_order_acq_rel);
    writer_.store(writer, std::memory_order_release);
}

void Recorder::Disarm() {
    writer_.store(nullptr, std::memory_order_release);
    heard_.store(kUnknown, std::memory_order_release);
}

void Recorder::keep(const float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        // The slot follows count_, the running input frame, so frame f sits at f % historyFrames_
        // as pushRange reads it.
        size_t at = size_t((count_ + i) % historyFrames_) * 2;
        history_[at] = stereo[2 * i];
        history_[at + 1] = stereo[2 * i + 1];
    }
}

// Frames the history no longer holds (an offset reaching back too far) go as silence, so that
// the take still lines up.
void Recorder::pushRange(int64_t from, int64_t to) {
    TakeWriter* w = writer_.load(std::memory_order_acquire);
    if (!w) return;
    // Frames from before this take's arm (keptFrom_) or more than a second old are not held.
    const int64_t oldest = std::max(keptFrom_, count_ - historyFrames_);
    while (from < std::min(to, oldest)) {
        int n = int(std::min<int64_t>(kChunk, std::min(to, oldest) - from));
        w->Push(zeros_.data(), n);
        from += n;
    }
    while (from < to) {
        int64_t slot = from % historyFrames_;
        // Stops at the ring's end; the next pass goes on from slot 0.
        int n = int(std::min<int64_t>(to - from, historyFrames_ - slot));
        w->Push(history_.data() + slot * 2, n);
        from += n;
    }
}

void Recorder::Captured(const float* in, int frames, int channels, int64_t nowNs) {
    if (scratch_.empty() || frames <= 0 || channels <= 0) return;
    TakeWriter* w = writer_.load(std::memory_order_acquire);
    const uint32_t serial = armSerial_.load(std::memory_order_acquire);
    if (w && serial != seenSerial_) {
        // A new take: count its start afresh.
        seenSerial_ = serial;
        begun_ = false;
        beginAt_ = kUnknown;
        // History from before this point belongs to no take.
        keptFrom_ = count_;
    }
    const float gain = gain_.load(std::memory_order_relaxed);
    const int64_t callbackEnd = count_ + frames;
    float peak = 0.0f;
    for (int done = 0; done < frames;) {
        const int n = std::min(kChunk, frames - done);
        const float* src = in + size_t(done) * size_t(channels);
        for (int i = 0; i < n; ++i) {
            // Mono fills both sides; channels past the second are not the take's.
            float l = src[size_t(i) * size_t(channels)] * gain;
            float r = (channels > 1 ? src[size_t(i) * size_t(channels) + 1] : src[size_t(i) * size_t(channels)]) * gain;
            scratch_[2 * size_t(i)] = l;
            scratch_[2 * size_t(i) + 1] = r;
            peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
        }
        if (w && begun_) w->Push(scratch_.data(), n);
        else if (w) keep(scratch_.data(), n);
        count_ += n;
        done += n;
    }
    int level = int(std::min(peak, 1.0f) * 32767.0f);
    // Only ever raised here, so it keeps the highest peak seen.
    if (level > level_.load(std::memory_order_relaxed)) level_.store(level, std::memory_order_relaxed);

    if (!w || begun_) return;
    if (beginAt_ == kUnknown) {
        const int64_t heard = heard_.load(std::memory_order_acquire);
        if (heard == kUnknown) return;
        // The frame that reached the input at heard + offset: the last frame of this callback
        // reached it latency_ frames before nowNs.
        const double behind = double(nowNs - (heard + offsetNs_.load(std::memory_order_acquire))) * rate_ / 1e9;
        // Example: at 48000 Hz, latency 480 and 20 ms between heard + offset and nowNs, behind is
        // 960; with callbackEnd 10000, beginAt_ is 9520.
        beginAt_ = callbackEnd + latency_ - int64_t(std::llround(behind));
    }
    // A begin point still ahead waits for later callbacks, whose frames go to the history
    // meanwhile.
    if (beginAt_ < callbackEnd) {
        pushRange(beginAt_, callbackEnd);
        begun_ = true;
    }
}

}  // namespace nubo
