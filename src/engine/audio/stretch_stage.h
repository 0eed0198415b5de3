#pragma once
// The studio voice's live time stretch: its source, looped or once, through Rubber Band's
// real-time mode, so that the loop plays at another tempo with its pitch kept and its beat kept.
//   source (44.1 kHz) -> onsets -> lanes of fixed blocks -> stretcher -> rate converter -> voice
//
// A phase vocoder places a transient on its own hop grid: a click loop stretched continuously
// comes out up to several milliseconds off its beat, varying beat to beat. So the stage starts
// a stretcher afresh at every onset of the source (a sharp rise in level, found while feeding):
// a fresh stretcher puts its first frame exactly where it is asked to. Source frame u sounds at
// output frame anchor + round((u - anchorSource) x ratio), from the start or the last change of
// ratio; at an onset the lane running so far gets silence from there on and fades out, and the
// next lane takes over within a third of a millisecond, fed the source before the onset as its
// lead-in. Two lanes take turns. A source without onsets runs through one lane, its loop points included.
// The stretchers work at 44.1 kHz without a pitch change; a windowed-sinc converter takes their
// output to the output rate, frame for frame at the exact ratio, so the beat keeps there too.
//
// Threads: Configure allocates and runs only while nobody renders (as StudioVoice::SetRate); the
// rest runs on the render side and never allocates, locks or touches a file. Rubber Band's
// real-time mode keeps to that once made, as long as no process() call passes more frames than
// setMaxProcessSize: lanes are fed in blocks of at most kBlock frames.
// The output does not depend on how a span is split into blocks: everything is driven by output
// frames alone. A new ratio takes effect at once (the stretcher glides to it) and re-anchors the
// mapping at the frame it came.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace nubo {

class StretchStage {
public:
    static constexpr int kBlock = 512;       // source frames per process() call, at most
    static constexpr int kOutFrames = 4096;  // frames taken from a stretcher at a time
    static constexpr int kJoin = 64;         // output frames the lane before fades out in when another takes over
    static constexpr int kAttack = 16;       // ... and the new one fades in
    static constexpr int kMinGap = 2205;     // source frames from one onset to the next, at least (50 ms)
    static constexpr double kMinRatio = 0.25, kMaxRatio = 4.0;
    enum class Kind { Faster, Finer };       // Rubber Band's R2 and R3 engines

    StretchStage();
    ~StretchStage();
    StretchStage(const StretchStage&) = delete;
    StretchStage& operator=(const StretchStage&) = delete;

    // --- only while nobody renders -------------------------------------------------------------
    void Configure(int outputRate, Kind kind);
    Kind EngineKind() const { return kind_; }

    // --- whoever renders -------------------------------------------------------------------------
    // Output length / source length (SourceBPM / ZielBPM), kept within kMinRatio..kMaxRatio.
    void SetRatio(double ratio);
    double Ratio() const { return ratio_; }
    // Plays frames of interleaved 16-bit (1 or 2 channels) at 44.1 kHz from the first: the first
    // output frame is the stretched first source frame.
    void Start(const int16_t* data, int64_t frames, int channels);
    // The next output frame; a looped source wraps, a single pass is followed by silence.
    void Next(bool loop, float& l, float& r);
    // A single pass has fed its last source frame.
    bool SourceFed() const;

private:
    struct Lane;
    void stretched(bool loop, float& l, float& r);  // the next frame at 44.1 kHz
    bool refill(Lane& lane, bool loop);             // false: no output to be had
    void feed(Lane& lane, bool loop);
    void begin(Lane& lane, int64_t at, bool loop);  // a fresh stretcher from source frame at
    void sourceAt(int64_t u, bool loop, float& l, float& r) const;
    int64_t energyAt(int64_t u, bool loop) const;
    void rescan(int64_t from, bool loop);           // onset search from source frame from
    void scan(int64_t upTo, bool loop);             // onset search up to (not including) upTo
    int64_t outputOf(int64_t u) const;              // the 44.1 kHz output frame of source frame u

    std::unique_ptr<Lane> lanes_[2];
    Kind kind_ = Kind::Finer;
    int rate_ = 44100;
    double ratio_ = 1.0;
    const int16_t* data_ = nullptr;
    int64_t frames_ = 0;
    int channels_ = 2;
    int cur_ = 0;              // the lane that plays; the other fades out while joining
    int join_ = 0;             // output frames of the cross-fade still to go
    int64_t t_ = 0;            // 44.1 kHz output frames since Start
    int64_t anchorOut_ = 0;    // the mapping of source to output frames: from here
    double anchorSource_ = 0;  // ... and this source frame
    int64_t onceEnd_ = 0;      // a single pass ends at this (unwrapped) source frame
    bool looped_ = true;

    // Onset search: level of the kPre frames before frame scan_ and of the kPost from it.
    int64_t scan_ = 0;
    int64_t pre_ = 0, post_ = 0;
    int64_t onset_ = -1;       // the next lane's first source frame, -1 while none is found
    int64_t onsetOut_ = 0;     // its output frame

    // The converter from 44.1 kHz to the output rate: a ring of the stretched frames.
    bool convert_ = false;
    std::vector<float> kernel_;     // one side of the windowed sinc, kTableRes points per tap
    double kernelScale_ = 1.0;      // the kernel's stretch for a lower output rate
    std::vector<float> ring_[2];
    int64_t made_ = 0;              // stretched frames in the ring so far
    int64_t n_ = 0;                 // output frames given
};

}  // namespace nubo
