/*
 * Turns frames that the audio thread pushes into a ring into a 16-bit stereo 44.1 kHz wave file.
 * Start opens the file, writes a header with zero length, sizes the ring, builds a soxr resampler
 * when the rate differs and starts the writer thread. Push fills the ring; the thread's writerLoop
 * drains it in chunks through the resampler into writePcm. Finish stops the thread, trims the data
 * to whole frames and rewrites the header before committing. The ring's head_ and tail_ are shared
 * through atomics: the pusher advances head_ and the writer advances tail_.
 */
#include "engine/audio/take_writer.h"

#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "engine/audio/float_env.h"
#include "engine/audio/pcm.h"
#include "engine/audio/wave_entry.h"

namespace nubo {

namespace {

constexpr int kHeaderBytes = 44;
// Frames per drain chunk: in_ holds this many stereo frames, and conv_ is sized from it.
constexpr size_t kChunkFrames = 4096;

}  // namespace

bool TakeWriter::Start(const std::string& target, int rate, int channels) {
    // A take still running from before is stopped and its file discarded before any new state is
    // set.
    Abandon();
    if (rate < 4000 || rate > 768000 || (channels != 1 && channels != 2)) return false;
    if (!file_.Open(target)) return false;
    if (file_.Streaming()) {  // the header is completed in place at the end: a stream cannot take that
        file_.Discard();
        return false;
    }
    // The length is zero for now; Finish writes the real header over it at offset 0.
    std::vector<uint8_t> header = WaveHeader(0);
    if (!AtomicFile::WriteAll(file_.Fd(), header.data(), header.size())) {
        file_.Discard();
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    // About four seconds: the writer wakes every few milliseconds, so only a stalled disk fills it.
    size_t want = size_t(rate) * size_t(channels) * 4, cap = 1;
    while (cap < want) cap <<= 1;
    // The size is rounded up to a power of two so that mask_ can wrap an index. For example, 44100
    // x 2 channels x 4 seconds is 352800 floats, which becomes 524288.
    ring_.assign(cap, 0.0f);
    mask_ = cap - 1;
    head_.store(0, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
    in_.resize(kChunkFrames * 2);
    conv_.clear();
    // At 44.1 kHz there is no resampler, and drain writes in_ directly.
    if (rate != 44100) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t err = nullptr;
        StandardFloatScope standard;  // the filter is designed here
        soxr_ = soxr_create(double(rate), 44100.0, 2, &err, &io, &q, nullptr);
        if (err || !soxr_) {
            soxr_ = nullptr;
            file_.Discard();
            return false;
        }
        // The resampler's output room for one chunk is its ratio times the chunk, plus 64 frames
        // of slack, in stereo. At 48000 Hz that is 4096 x 0.91875 + 64, or 3827 frames.
        conv_.resize(size_t(double(kChunkFrames) * 44100.0 / rate + 64) * 2);
    }
    // writePcm receives either in_ or conv_, so pcm_ must cover the larger of the two.
    pcm_.resize(std::max(in_.size(), conv_.size()));
    bytesOnDisk_ = 0;
    stored_.store(0, std::memory_order_release);
    failed_.store(false, std::memory_order_release);
    dropped_.store(false, std::memory_order_release);
    stop_.store(false, std::memory_order_release);
    running_ = true;
    thread_ = std::thread([this] { writerLoop(); });
    return true;
}

void TakeWriter::Push(const float* interleaved, int frames) {
    // A mask_ of 0 means that no ring has been sized yet.
    if (mask_ == 0 || frames <= 0 || stop_.load(std::memory_order_acquire)) return;
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    // head and tail count up without wrapping, so their unsigned difference is the number of
    // floats in use.
    const size_t room = ring_.size() - (head - tail);
    size_t n = size_t(frames) * size_t(channels_);
    if (n > room) {
        // The room is trimmed to whole frames so the channels stay aligned; the rest of the block
        // is lost.
        n = room - room % size_t(channels_);
        dropped_.store(true, std::memory_order_release);
    }
    for (size_t k = 0; k < n; ++k) ring_[(head + k) & mask_] = interleaved[k];
    // The release store makes the floats written above visible to drain's acquire load.
    head_.store(head + n, std::memory_order_release);
}

void TakeWriter::writerLoop() {
    // The loop sleeps only when a pass took nothing. After stop, one flushing drain takes
    // everything pushed before it.
    while (!stop_.load(std::memory_order_acquire)) {
        if (drain(false) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain(true);
}

// Takes what the ring holds, in chunks, to the file. With flush the resampler gives its tail.
size_t TakeWriter::drain(bool flush) {
    StandardFloatScope standard;
    size_t taken = 0;
    for (;;) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t avail = (head_.load(std::memory_order_acquire) - tail) / size_t(channels_);
        const size_t n = std::min(avail, kChunkFrames);
        if (n == 0) break;
        for (size_t f = 0; f < n; ++f) {
            float l = ring_[(tail + f * channels_) & mask_];
            // A mono input is written to both channels.
            float r = channels_ == 2 ? ring_[(tail + f * 2 + 1) & mask_] : l;
            in_[2 * f] = l;
            in_[2 * f + 1] = r;
        }
        // The tail moves on before the slow conversion and write, so the pusher gets its room back
        // sooner.
        tail_.store(tail + n * size_t(channels_), std::memory_order_release);
        taken += n;
        if (soxr_) {
            size_t done = 0;
            soxr_process(soxr_, in_.data(), n, nullptr, conv_.data(), conv_.size() / 2, &done);
            writePcm(conv_.data(), done);
        } else {
            writePcm(in_.data(), n);
        }
    }
    if (flush && soxr_) {
        for (;;) {
            size_t done = 0;
            // A null input marks the end of the stream, and soxr gives its remaining output until
            // it returns nothing.
            soxr_process(soxr_, nullptr, 0, nullptr, conv_.data(), conv_.size() / 2, &done);
            if (done == 0) break;
            writePcm(conv_.data(), done);
        }
    }
    return taken;
}

void TakeWriter::writePcm(const float* stereo, size_t frames) {
    // After a failure all later output is ignored, so the file keeps only what came before it.
    if (failed_.load(std::memory_order_relaxed) || frames == 0) return;
    const int64_t have = bytesOnDisk_ / 4;
    // Each frame takes 4 bytes (2 channels x 16 bits), so bytesOnDisk_ / 4 is the frame count.
    if (have + int64_t(frames) > kMaxFrames) {
        frames = size_t(std::max<int64_t>(0, kMaxFrames - have));
        failed_.store(true, std::memory_order_release);  // the take ends here, as cut short
    }
    if (frames > 0) {
        ToPcm16(stereo, pcm_.data(), frames * 2);
        const char* p = reinterpret_cast<const char*>(pcm_.data());
        size_t left = frames * 4;
        while (left > 0) {
            if (AtomicFile::InjectedFailure("write")) {
                failed_.store(true, std::memory_order_release);
                break;
            }
            ssize_t w = ::write(file_.Fd(), p, left);
            // A write interrupted by a signal is retried; a short write loops over the remainder.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                failed_.store(true, std::memory_order_release);
                break;
            }
            p += w;
            left -= size_t(w);
            bytesOnDisk_ += w;
        }
    }
    stored_.store(bytesOnDisk_ / 4, std::memory_order_release);
}

void TakeWriter::stopThread() {
    stop_.store(true, std::memory_order_release);
    // The thread is joined before soxr_ is deleted, because its final drain still uses the
    // resampler.
    if (thread_.joinable()) thread_.join();
    if (soxr_) soxr_delete(soxr_);
    soxr_ = nullptr;
    running_ = false;
}

TakeWriter::Result TakeWriter::Finish() {
    Result r;
    if (!running_) return r;
    stopThread();
    r.cutShort = CutShort();
    // A part of a frame written before a failure goes; the header then tells the rest.
    const int64_t frames = bytesOnDisk_ / 4;
    r.frames = frames;
    const int fd = file_.Fd();
    // Truncation drops a partial frame. For example, 10 sound bytes give 2 frames and a 52-byte
    // file. An empty take is discarded.
    if (frames <= 0 || ::ftruncate(fd, kHeaderBytes + frames * 4) != 0) {
        file_.Discard();
        r.frames = 0;
        return r;
    }
    std::vector<uint8_t> header = WaveHeader(frames * 4);
    // pwrite writes at offset 0 without moving the file offset; Commit puts the file under the
    // target name.
    if (::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size()) || !file_.Commit()) {
        file_.Discard();
        r.frames = 0;
        return r;
    }
    r.stored = true;
    return r;
}

void TakeWriter::Abandon() {
    if (running_) stopThread();
    file_.Discard();
}

}  // namespace nubo
