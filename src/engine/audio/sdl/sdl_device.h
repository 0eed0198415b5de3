#pragma once
// The engine's output on SDL audio. It opens at the device's own rate, sample format and channel
// count (the mixer converts the rate together with the mix tempo, in one pass); SDL's audio
// thread calls back and the callback only renders and converts. When no real device opens it
// reopens on SDL's "dummy" driver, which plays into nothing in real time.
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/audio/device.h"

namespace nubo {

// What both directions ask SDL for: float stereo at 44.1 kHz in blocks of the given size.
inline SDL_AudioSpec FloatStereoSpec(int bufferFrames, SDL_AudioCallback callback, void* userdata) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(bufferFrames);
    want.callback = callback;
    want.userdata = userdata;
    return want;
}

}  // namespace nubo

namespace nubo {

class SdlDevice : public AudioDevice {
public:
    explicit SdlDevice(int bufferFrames = 512) : bufferFrames_(bufferFrames) {}
    ~SdlDevice() override { Close(); }

    bool Open(RenderTarget& target) override;
    void Close() override;
    int Rate() const override { return have_.freq; }
    bool Realtime() const override { return true; }
    void Resume() override;
    void Pause() override;
    std::string Name() const override;
    int LatencyFrames() const override { return have_.samples; }
    bool Audible() const override { return dev_ != 0 && !dummy_ && driver_ != "dummy"; }

private:
    static void callback(void* self, Uint8* stream, int len);
    bool openDevice();
    void fill(Uint8* stream, int len);

    int bufferFrames_;
    RenderTarget* target_ = nullptr;
    SDL_AudioDeviceID dev_ = 0;
    SDL_AudioSpec have_{};
    bool subsystem_ = false;    // SDL_InitSubSystem(SDL_INIT_AUDIO) succeeded
    bool dummy_ = false;        // running on the dummy driver through SDL_AudioInit
    std::vector<float> scratch_;
    std::string driver_;
};

}  // namespace nubo
