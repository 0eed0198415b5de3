#pragma once
// A take written while it is played or recorded: the audio thread only copies frames into a
// lock-free ring; a writer thread converts them to 44.1 kHz 16-bit stereo and writes them beside
// the target (AtomicFile). Finish puts a complete wave under the target name. A failed write (a
// full disk) ends the take: what was written before stays, as a valid shorter wave.
//
// Threads: Start, Finish, Abandon and the replies on the UI thread; Push from one thread at a
// time (the audio thread), never blocking, allocating or touching a file. The pusher is handed the
// writer after Start and lets go of it before Finish or Abandon (through the command queue).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"

typedef struct soxr* soxr_t;

namespace nubo {

class TakeWriter {
public:
    struct Result {
        bool stored = false;    // a wave stands under the target name
        bool cutShort = false;  // the take ended early or lost frames
        int64_t frames = 0;     // frames in the file at 44.1 kHz
    };

    TakeWriter() = default;
    ~TakeWriter() { Abandon(); }
    TakeWriter(const TakeWriter&) = delete;
    TakeWriter& operator=(const TakeWriter&) = delete;

    // Frames arrive interleaved at `rate` with 1 or 2 channels. False: nothing can be written
    // there (no file opened).
    bool Start(const std::string& target, int rate, int channels = 2);
    bool Running() const { return running_; }

    // Frames that do not fit the ring (about four seconds) are dropped and mark the take cut short.
    void Push(const float* interleaved, int frames);

    int64_t Frames() const { return stored_.load(std::memory_order_acquire); }
    bool CutShort() const {
        return failed_.load(std::memory_order_acquire) || dropped_.load(std::memory_order_acquire);
    }

    Result Finish();
    void Abandon();

    // A take ends at this many frames (the length a sample may have), as cut short.
    static constexpr int64_t kMaxFrames = int64_t(999) * 75600;

private:
    void writerLoop();
    size_t drain(bool flush);   // frames taken from the ring
    void writePcm(const float* stereo, size_t frames);
    void stopThread();

    AtomicFile file_;
    int rate_ = 44100;
    int channels_ = 2;
    bool running_ = false;
    std::thread thread_;
    std::atomic<bool> stop_{false};

    // The ring: floats, a power of two long; the pusher owns head_, the writer tail_.
    std::vector<float> ring_;
    size_t mask_ = 0;
    std::atomic<size_t> head_{0}, tail_{0};

    // Writer-thread state.
    soxr_t soxr_ = nullptr;
    std::vector<float> in_, conv_;
    std::vector<int16_t> pcm_;
    int64_t bytesOnDisk_ = 0;   // sound bytes after the header, whole frames

    std::atomic<int64_t> stored_{0};
    std::atomic<bool> failed_{false}, dropped_{false};
};

}  // namespace nubo
