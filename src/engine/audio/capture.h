#pragma once
// Where a take comes from: the sound card's input. A capture device hands what it records to a
// CaptureSink on a thread of its own (SDL's capture thread), interleaved float at the device's
// own rate and channel count, with the steady-clock time of the hand-over.
#include <cstdint>

namespace nubo {

class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // The last frame reached the input the device's LatencyFrames() before nowNs.
    virtual void Captured(const float* in, int frames, int channels, int64_t nowNs) = 0;
};

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // Opens the input, paused. False when no input opens.
    virtual bool Open(CaptureSink& sink) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    virtual int LatencyFrames() const = 0;  // as the device reports it: its buffer
    virtual void Resume() = 0;
    // When Pause returns, the device no longer calls the sink until Resume.
    virtual void Pause() = 0;
    virtual bool Lost() const { return false; }  // the device went away (unplugged) while open
};

}  // namespace nubo
