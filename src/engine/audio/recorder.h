#pragma once
// The input side of a take: gain and level of what comes in, and the frames handed to the take's
// writer, lined up with the song. The first frame of a take is the one that reached the input
// when the timeline's first frame reached the listener (plus a manual offset): the output side
// reports when that was (TimelineHeardAt), the input side counts back by the input's latency.
// Frames of the last second are kept until then, so an offset may reach back before the report.
//
// Threads: the UI thread arms and disarms a take and sets the gain; the capture thread calls
// Captured and owns everything it counts; the render thread calls TimelineHeardAt. Captured never
// allocates, locks, waits or touches a file: the writer's Push only copies into its ring.
// Disarm only while the capture device is paused (the writer is free when it returns).
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/audio/capture.h"

namespace nubo {

class TakeWriter;

class Recorder : public CaptureSink {
public:
    static constexpr int64_t kUnknown = std::numeric_limits<int64_t>::min();

    // --- UI thread ------------------------------------------------------------------------
    // Buffers for an input of this rate and latency; only while the device is paused or closed.
    void Prepare(int rate, int latencyFrames);
    void SetGain(int value) { gain_.store(float(value) / 16384.0f, std::memory_order_relaxed); }
    int TakeLevel() { return level_.exchange(0, std::memory_order_acq_rel); }  // 0-32767
    // The writer receives the take from the frame that lines up with the timeline's start.
    void Arm(TakeWriter* writer, int64_t offsetNs);
    void Disarm();

    // --- render thread ----------------------------------------------------------------------
    // The timeline's first frame reaches the listener at this steady-clock time.
    void TimelineHeardAt(int64_t ns) { heard_.store(ns, std::memory_order_release); }

    // --- capture thread ----------------------------------------------------------------------
    void Captured(const float* in, int frames, int channels, int64_t nowNs) override;

private:
    void keep(const float* stereo, int frames);     // into the history ring
    void pushRange(int64_t from, int64_t to);       // history frames [from, to) to the writer

    int rate_ = 44100;
    int latency_ = 0;
    std::atomic<float> gain_{1.0f};
    std::atomic<int> level_{0};
    std::atomic<TakeWriter*> writer_{nullptr};
    std::atomic<uint32_t> armSerial_{0};
    std::atomic<int64_t> heard_{kUnknown};
    std::atomic<int64_t> offsetNs_{0};

    // Capture thread.
    uint32_t seenSerial_ = 0;
    bool begun_ = false;
    int64_t count_ = 0;          // frames captured since Prepare
    int64_t beginAt_ = kUnknown; // the take's first frame, in count_
    int64_t keptFrom_ = 0;       // the first frame in the history since the take was armed
    std::vector<float> scratch_;  // stereo, gain applied
    std::vector<float> history_;  // stereo ring of the last second, indexed by count_
    std::vector<float> zeros_;
    int64_t historyFrames_ = 0;
};

}  // namespace nubo
