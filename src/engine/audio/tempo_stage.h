#pragma once
// The mix tempo: the whole mix is resampled by one converter (libsamplerate), which turns
// timeline frames into output frames at ratio = 140 / tempo x device rate / 44100. The converter
// consumes input in any split and gives the same output, so the engine's output does not depend
// on block sizes. Everything is allocated at construction; Process and Take never allocate.
#include <cstdint>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace nubo {

class TempoStage {
public:
    static constexpr int kMaxInput = 512;   // timeline frames per Process call
    static constexpr double kMaxRatio = 16.0;

    TempoStage();
    ~TempoStage();
    TempoStage(const TempoStage&) = delete;
    TempoStage& operator=(const TempoStage&) = delete;

    void Reset();                   // forget history and buffered output
    void SetRatio(double ratio);    // at once, no glide
    double Ratio() const { return ratio_; }
    // Converts frames (at most kMaxInput) of interleaved stereo into the buffer.
    void Process(const float* in, int frames);
    int Buffered() const { return count_ - read_; }
    // Moves up to frames of converted output to out; returns how many.
    int Take(float* out, int frames);

private:
        SRC_STATE* src_ = nullptr;
    double ratio_ = 1.0;
    std::vector<float> buf_;  // converted output, stereo
    int count_ = 0, read_ = 0;
};

}  // namespace nubo
