#pragma once
// The sound card's input on SDL audio capture: float samples (SDL converts other sample formats),
// the device's own rate and channel count (the take's writer converts the rate). SDL's capture
// thread calls back; the callback only hands the frames on.
#include <SDL.h>

#include "engine/audio/capture.h"

namespace nubo {

class SdlCaptureDevice : public CaptureDevice {
public:
    explicit SdlCaptureDevice(int bufferFrames = 512) : bufferFrames_(bufferFrames) {}
    ~SdlCaptureDevice() override { Close(); }

    bool Open(CaptureSink& sink) override;
    void Close() override;
    bool IsOpen() const override { return dev_ != 0; }
    int Rate() const override { return have_.freq; }
    int Channels() const override { return have_.channels; }
    int LatencyFrames() const override { return have_.samples; }
    void Resume() override;
    void Pause() override;
    bool Lost() const override;

private:
    static void callback(void* self, Uint8* stream, int len);

    int bufferFrames_;
    CaptureSink* sink_ = nullptr;
    SDL_AudioDeviceID dev_ = 0;
    SDL_AudioSpec have_{};
    bool subsystem_ = false;
};

}  // namespace nubo
