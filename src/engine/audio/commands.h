#pragma once
// Commands from the program to the mixer, and the queue that carries them.
//
// Threads: the UI thread pushes Commands; whoever renders (the audio callback, or the UI thread
// itself while the device is paused for an export or when there is no device) pops them at the
// start of each render(). Only one thread renders at a time; handing rendering over goes through
// the device's pause, which orders memory. The render side never allocates, locks, waits or
// touches a file: everything it needs is allocated before the device starts. Replies (played
// time, levels, retired pieces) come back through atomics. Debug builds assert the thread roles.
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace nubo {

class TempoConverter;

// One command. Plain data: it is copied into the ring and out again.
struct Command {
    enum Kind : uint8_t {
        Play,          // a piece: data, frames, channels, track, start, end, from, gain
        Start,         // limit, value = serial: the timeline starts at 0 and plays up to the limit
        Pos,           // limit: raise the play limit
        Stop,          // generation: fade out, drop every piece, wait
        TrackVolume,   // track, value (0-32767)
        TrackMode,     // track, value (0 both, 1 left, 2 right, 3 silent)
        Master,        // value (0-32767)
        Pitch,         // value: 315 x (tempo - 120); the whole mix plays at tempo / 140
        VoiceLoad,     // the studio voice plays data, frames, channels; start = the source's serial,
                       // value = the start's serial (its clock counts from it)
        VoiceRestart,  // the studio voice's source from its start; value = the start's serial
        VoiceStop,     // the studio voice fades out
        VoiceParam,    // track = VoiceParam, value
        VoiceStep,     // the sequencer's table: track = StepSequencer::Set index, value
        VoicePlayMatrix,  // value: the position the sequence starts from (goes to, while it plays)
        VoiceMatrixMode,  // the voice's source plays as the sequence
        VoiceTake,     // value 1: from the voice's next start its output goes to the take writer too, 0: no more; start = serial
        VoiceClick,    // the metronome's click: data, frames, channels (kept by the engine)
        VoiceMetroSong,  // the metronome clicks the song's beats at tempo value, from its start
    };
    // Start and Pitch carry the tempo converter for their ratio. The mixer's Push makes it on the UI
    // thread; the render side borrows it and the UI side frees it once the mixer has let go.
    Kind kind = Play;
    uint8_t channels = 2;
    int16_t track = 0;
    int32_t value = 0;
    float gain = 1.0f;
    const int16_t* data = nullptr;  // interleaved 16-bit frames of the piece's source
    int64_t frames = 0;             // frames available at data
    int64_t start = 0;              // timeline frame where the piece begins / limit / generation
    int64_t end = 0;                // timeline frame where it ends (exclusive)
    int64_t from = 0;               // source frame at start
    TempoConverter* converter = nullptr;
};

// Lock-free single-producer single-consumer ring of fixed capacity (a power of two).
template <typename T>
class SpscQueue {
public:
    explicit SpscQueue(size_t capacityPow2) : mask_(capacityPow2 - 1), items_(new T[capacityPow2]) {
        assert((capacityPow2 & mask_) == 0);
    }
    // Producer side. False when full.
    bool Push(const T& v) {
        size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) > mask_) return false;
        items_[head & mask_] = v;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer side: the next item without taking it, or null.
    const T* Peek() const {
        size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return nullptr;
        return &items_[tail & mask_];
    }
    void Pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool Empty() const { return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire); }

private:
    size_t mask_;
    std::unique_ptr<T[]> items_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

// Debug check that no two threads render at once.
class RenderGuard {
public:
#ifndef NDEBUG
    explicit RenderGuard(std::atomic<bool>& busy) : busy_(busy) { assert(!busy_.exchange(true) && "two threads render"); }
    ~RenderGuard() { busy_.store(false); }

private:
    std::atomic<bool>& busy_;
#else
    explicit RenderGuard(std::atomic<bool>&) {}
#endif
};

}  // namespace nubo
