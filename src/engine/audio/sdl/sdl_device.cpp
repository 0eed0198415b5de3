#include "engine/audio/sdl/sdl_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/audio/pcm.h"

namespace nubo {

bool SdlDevice::openDevice() {
    SDL_AudioSpec want = FloatStereoSpec(bufferFrames_, &SdlDevice::callback, this);
    int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, allowed);
    bool known = have_.format == AUDIO_F32SYS || have_.format == AUDIO_S16SYS || have_.format == AUDIO_S32SYS;
    if (dev_ != 0 && (!known || have_.channels < 1)) {
        // A format we do not write: let SDL convert from float stereo.
        SDL_CloseAudioDevice(dev_);
        dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    return dev_ != 0;
}

bool SdlDevice::Open(RenderTarget& target) {
    Close();
    target_ = &target;
    // The platform starts only video: audio is ours to start.
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!subsystem_ || !openDevice()) {
        std::fprintf(stderr, "nubo: no sound device (%s); playing silently\n", SDL_GetError());
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        // SDL does not fall back by itself: reopen on the dummy driver.
        dummy_ = SDL_AudioInit("dummy") == 0;
        if (!dummy_ || !openDevice()) {
            if (dummy_) SDL_AudioQuit();
            dummy_ = false;
            target_ = nullptr;
            return false;
        }
    }
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "?";
    scratch_.assign(size_t(std::max<int>(have_.samples, 4096)) * 2, 0.0f);
    return true;
}

void SdlDevice::Close() {
    if (dev_ != 0) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (dummy_) SDL_AudioQuit();
    subsystem_ = dummy_ = false;
    target_ = nullptr;
}

void SdlDevice::Resume() {
    if (dev_ != 0) SDL_PauseAudioDevice(dev_, 0);
}

// SDL changes the pause state under the device lock that the callback runs under: once this
// returns, the callback is not running and will not run until Resume.
void SdlDevice::Pause() {
    if (dev_ != 0) SDL_PauseAudioDevice(dev_, 1);
}

std::string SdlDevice::Name() const {
    return "SDL " + driver_ + ", " + std::to_string(have_.freq) + " Hz, " + std::to_string(have_.channels) + " channels";
}

void SdlDevice::callback(void* self, Uint8* stream, int len) { static_cast<SdlDevice*>(self)->fill(stream, len); }

// Audio thread: render, convert, nothing else.
void SdlDevice::fill(Uint8* stream, int len) {
    const int channels = have_.channels;
    const int bytes = SDL_AUDIO_BITSIZE(have_.format) / 8;
    int frames = len / (channels * bytes);
    if (!target_) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    if (have_.format == AUDIO_F32SYS && channels == 2) {
        target_->RenderOutput(reinterpret_cast<float*>(stream), frames);
        return;
    }
    const int chunk = int(scratch_.size() / 2);
    for (int done = 0; done < frames;) {
        int n = std::min(chunk, frames - done);
        float* s = scratch_.data();
        target_->RenderOutput(s, n);
        for (int i = 0; i < n; ++i) {
            float l = s[2 * i], r = s[2 * i + 1];
            for (int c = 0; c < channels; ++c) {
                // Mono gets both sides; extra channels stay silent.
                float v = channels == 1 ? 0.5f * (l + r) : c == 0 ? l : c == 1 ? r : 0.0f;
                size_t at = (size_t(done + i) * size_t(channels) + size_t(c));
                if (have_.format == AUDIO_F32SYS) {
                    reinterpret_cast<float*>(stream)[at] = v;
                } else if (have_.format == AUDIO_S16SYS) {
                    int16_t q;
                    ToPcm16(&v, &q, 1);
                    reinterpret_cast<int16_t*>(stream)[at] = q;
                } else {
                    double w = std::clamp(double(v) * 2147483648.0, -2147483648.0, 2147483647.0);
                    reinterpret_cast<int32_t*>(stream)[at] = int32_t(w);
                }
            }
        }
        done += n;
    }
}

}  // namespace nubo
