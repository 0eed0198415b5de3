#pragma once
// The studio voice's live time stretch: its source, looped or once, through Rubber Band's
// real-time mode, so that the loop plays at another tempo with its pitch kept.
//   source (44.1 kHz) -> fixed blocks of kBlock frames -> stretcher -> output fifo -> voice
// The stretcher works at 44.1 kHz and hands out frames at the output rate: its pitch scale is
// 44100 / rate and its time ratio is scaled by rate / 44100, so that one resampling does both.
//
// Threads: Configure allocates and runs only while nobody renders (as StudioVoice::SetRate); the
// rest runs on the render side and never allocates, locks or touches a file. Rubber Band's
// real-time mode keeps to that once made, as long as no process() call passes more frames than
// setMaxProcessSize: it is fed in blocks of exactly kBlock frames.
// The output does not depend on how a span is split into blocks: a block is fed only when the
// frames the stretcher gave are used up, so the calls it sees depend on output frames alone. A
// new ratio takes effect at the next block and the stretcher glides to it, without a click.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace nubo {

// The voice's parameters of the time-stretch studio (REffekt names "StretchMode" 1/0,
// "StretchRegler" 16384 = unchanged, "MetroStart" with the tempo, "MetroStop"), numbered apart
// from the effect chain's. "MetroSong" with the song's tempo clicks the song's beats instead,
// counted from the song's first frame (a take recording along with it); "MetroStop" ends it too.
enum StretchParam : int { kStretchMode = 100, kStretchRegler, kMetroStart, kMetroStop };
int StretchParamByName(const char* name, size_t length);  // ignoring case; -1 when unknown

class StretchStage {
public:
    static constexpr int kBlock = 512;      // source frames per process() call
    static constexpr int kOutFrames = 4096; // frames taken from the stretcher at a time
    static constexpr double kMinRatio = 0.25, kMaxRatio = 4.0;
    enum class Kind { Faster, Finer };      // Rubber Band's R2 and R3 engines

    StretchStage();
    ~StretchStage();
    StretchStage(const StretchStage&) = delete;
    StretchStage& operator=(const StretchStage&) = delete;

    // --- only while nobody renders -------------------------------------------------------------
    void Configure(int outputRate, Kind kind);
    Kind EngineKind() const { return kind_; }

    // --- whoever renders -------------------------------------------------------------------------
    // Output length / source length at 44.1 kHz (SourceBPM / ZielBPM), kept within kMinRatio..kMaxRatio.
    void SetRatio(double ratio);
    double Ratio() const { return ratio_; }
    // Plays frames of interleaved 16-bit (1 or 2 channels) from the first, aligned so that the
    // first output frame is the stretched first source frame (the stretcher's delay removed).
    void Start(const int16_t* data, int64_t frames, int channels);
    // The next output frame; a looped source wraps, a single pass is followed by silence.
    void Next(bool loop, float& l, float& r);
    // A single pass has fed its last source frame.
    bool SourceFed() const { return fed_ >= frames_; }

private:
    void feed(bool loop);
    bool refill(bool loop);  // false: no output to be had
    void applyRatio();

    std::unique_ptr<RubberBand::RubberBandStretcher> rb_;
    Kind kind_ = Kind::Faster;
    int rate_ = 44100;
    double ratio_ = 1.0;
    const int16_t* data_ = nullptr;
    int64_t frames_ = 0;
    int channels_ = 2;
    int64_t pos_ = 0;      // next source frame to feed (wraps when looped)
    int64_t fed_ = 0;      // source frames fed since Start
    int64_t skip_ = 0;     // output frames still to drop: the stretcher's start delay
    std::vector<float> in_[2], out_[2];
    int have_ = 0, at_ = 0;  // frames in out_, and the next one to hand out
};

}  // namespace nubo
