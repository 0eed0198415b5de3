#pragma once
// Where the engine's output goes. A device pulls rendered frames (interleaved stereo float at the
// device's own rate) from a RenderTarget: SdlDevice (engine/audio/sdl) on SDL's audio thread,
// OfflineDevice on demand, or paced by the clock when there is no sound card.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nubo {

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual void RenderOutput(float* out, int frames) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens the output, paused. False when no output opens.
    virtual bool Open(RenderTarget& target) = 0;
    virtual void Close() = 0;
    virtual int Rate() const = 0;
    // True when the device pulls on a thread of its own.
    virtual bool Realtime() const = 0;
    virtual void Resume() = 0;
    // When Pause returns, the device no longer calls the target until Resume.
    virtual void Pause() = 0;
    // Called on the UI thread from the engine's polling routines: a paced device renders what
    // is due.
    virtual void Pump() {}
    virtual std::string Name() const = 0;
    // For a take played along: how far ahead of the listener the device pulls (frames), and
    // whether anyone hears it at all.
    virtual int LatencyFrames() const { return 0; }
    virtual bool Audible() const { return false; }
};

// Renders only when asked (tests, export), or, paced, as much as the clock says is due, into
// nothing: the program runs silent and on time without a sound card.
class OfflineDevice : public AudioDevice {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit OfflineDevice(bool paced = false, int rate = 44100, Clock now = &std::chrono::steady_clock::now)
        : paced_(paced), rate_(rate), now_(std::move(now)) {}
    bool Open(RenderTarget& target) override;
    void Close() override { target_ = nullptr; }
    int Rate() const override { return rate_; }
    bool Realtime() const override { return false; }
    void Resume() override;
    void Pause() override { running_ = false; }
    void Pump() override;
    std::string Name() const override { return paced_ ? "silent (paced by the clock)" : "offline"; }

private:
    bool paced_;
    int rate_;
    Clock now_;
    RenderTarget* target_ = nullptr;
    bool running_ = false;
    std::chrono::steady_clock::time_point since_;
    int64_t rendered_ = 0;
    std::vector<float> scratch_;
};

}  // namespace nubo
