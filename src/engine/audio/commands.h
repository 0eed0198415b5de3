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
#include <type_traits>
#include <variant>

#include "engine/audio/voice_param.h"

namespace nubo {

class TempoConverter;

// The commands, one shape per kind. Plain data: copied into the ring and out again.
namespace cmd {

// A piece: frames of a 16-bit source (1 or 2 channels, interleaved) from source frame `from`,
// sounding on a track from timeline frame start to end (exclusive) at a gain.
struct Play {
    const int16_t* data = nullptr;
    int64_t frames = 0;  // frames available at data
    int channels = 2;
    int track = 0;
    int64_t start = 0, end = 0, from = 0;
    float gain = 1.0f;
};
// The timeline starts at 0 and plays up to the limit; serial numbers the start.
struct Start {
    int64_t limit = 0;
    int32_t serial = 0;
    TempoConverter* converter = nullptr;
};
struct Pos { int64_t limit = 0; };        // raise the play limit
struct Stop { int64_t generation = 0; };  // fade out, drop every piece, wait
struct TrackVolume { int track = 0, volume = 0; };  // volume 0-32767
struct TrackMode { int track = 0, mode = 0; };      // 0 both, 1 left, 2 right, 3 silent
struct Master { int volume = 0; };                  // 0-32767
// PitchFromTempo(tempo): the whole mix plays at tempo / 140; with keyLock in its own key.
struct Pitch {
    int pitch = 0;
    TempoConverter* converter = nullptr;
    bool keyLock = false;
};

// The studio voice plays a source; source names it for SourceFloor, start numbers this start
// (the voice's clock counts from it).
struct VoiceLoad {
    const int16_t* data = nullptr;
    int64_t frames = 0;
    int channels = 2;
    int64_t source = 0;
    int32_t start = 0;
};
struct VoiceRestart { int32_t start = 0; };  // the voice's source from its start
struct VoiceStop {};                          // the voice fades out
struct VoiceSet {                             // one of the voice's parameters
    VoiceParam param = kCutOff;
    int value = 0;
};
struct VoiceStep { int index = 0, value = 0; };   // the sequencer's table: StepSequencer::Set
struct VoicePlayMatrix { int position = 0; };     // where the sequence starts (goes to, while it plays)
struct VoiceMatrixMode {};                        // the voice's source plays as the sequence
// On: from the voice's next start its output goes to the take writer too; off: no more.
// serial numbers the command (Mixer::TakeSerial answers it).
struct VoiceTake {
    bool on = false;
    int32_t serial = 0;
};
struct VoiceClick {  // the metronome's click (kept by the engine)
    const int16_t* data = nullptr;
    int64_t frames = 0;
    int channels = 2;
};
struct VoiceMetroSong { int bpm = 0; };  // the metronome clicks the song's beats, from its start

}  // namespace cmd

// Start and Pitch carry the tempo converter for their ratio. The mixer's Push makes it on the UI
// thread; the render side borrows it and the UI side frees it once the mixer has let go.
using Command = std::variant<cmd::Play, cmd::Start, cmd::Pos, cmd::Stop, cmd::TrackVolume, cmd::TrackMode, cmd::Master,
                             cmd::Pitch, cmd::VoiceLoad, cmd::VoiceRestart, cmd::VoiceStop, cmd::VoiceSet,
                             cmd::VoiceStep, cmd::VoicePlayMatrix, cmd::VoiceMatrixMode, cmd::VoiceTake,
                             cmd::VoiceClick, cmd::VoiceMetroSong>;
// Copied as bytes, never destroyed with side effects: nothing in the ring may own memory.
static_assert(std::is_trivially_copyable_v<Command> && std::is_trivially_destructible_v<Command>);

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
