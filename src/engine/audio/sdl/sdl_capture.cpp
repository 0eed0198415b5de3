#include "engine/audio/sdl/sdl_capture.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/audio/sdl/sdl_device.h"

namespace nubo {

bool SdlCaptureDevice::Open(CaptureSink& sink) {
    Close();
    // The output may run on the dummy driver that SDL_AudioInit started without the subsystem:
    // starting the subsystem now would restart audio under it. That driver has no input anyway.
    const char* current = SDL_GetCurrentAudioDriver();
    if (current && std::strcmp(current, "dummy") == 0) return false;
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!subsystem_) return false;
    SDL_AudioSpec want = FloatStereoSpec(bufferFrames_, &SdlCaptureDevice::callback, this);
    sink_ = &sink;
    dev_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (dev_ == 0 || have_.channels < 1) {
        std::fprintf(stderr, "nubo: no sound input (%s)\n", SDL_GetError());
        Close();
        return false;
    }
    return true;
}

void SdlCaptureDevice::Close() {
    if (dev_ != 0) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    sink_ = nullptr;
}

void SdlCaptureDevice::Resume() {
    if (dev_ != 0) SDL_PauseAudioDevice(dev_, 0);
}

// As for the output: SDL changes the pause state under the device lock the callback runs under.
void SdlCaptureDevice::Pause() {
    if (dev_ != 0) SDL_PauseAudioDevice(dev_, 1);
}

// An unplugged device stops; a paused one still reports itself paused.
bool SdlCaptureDevice::Lost() const { return dev_ != 0 && SDL_GetAudioDeviceStatus(dev_) == SDL_AUDIO_STOPPED; }

// Capture thread: the frames go on as they are, with the time they arrived.
void SdlCaptureDevice::callback(void* self, Uint8* stream, int len) {
    auto* d = static_cast<SdlCaptureDevice*>(self);
    if (!d->sink_) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int channels = d->have_.channels;
    d->sink_->Captured(reinterpret_cast<const float*>(stream), len / int(sizeof(float) * channels), channels, now);
}

}  // namespace nubo
