#pragma once
// EBU R128 measurement of a 44.1 kHz stereo stream (libebur128): integrated loudness, loudness
// range and true peak, fed in blocks of any size.
#include <cstdint>

#include "engine/audio/export_format.h"

namespace nubo {

class LoudnessMeter {
public:
    LoudnessMeter() = default;
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void Start(int rate = 44100);  // forgets what came before
    void Add(const float* lr, int64_t frames);
    Loudness Result() const;

private:
    void* st_ = nullptr;  // the library's ebur128_state
};

}  // namespace nubo
