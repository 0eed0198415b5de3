#pragma once
// The mix tempo: the whole mix is resampled at ratio = 140 / tempo x device rate / 44100 (output
// frames per timeline frame). Each ratio has its own fixed-ratio converter (libsoxr, high quality):
// a tempo change starts a new one on the input from that point on and cross-fades to it over
// kFade output frames, while the old one runs on beside it. Ratio 1 is a plain copy.
//
// Converters are made and freed on the UI thread (making one allocates and primes it, so that its
// fifos never grow later); the render side only borrows them. A converter serves one stream: it is
// never reset, a new stream takes a new one. Every converter's output depends only on its input
// stream, not on how that stream is split, so neither does the stage's. Process and Take never
// allocate.
//
// Key lock: a converter may stretch time instead (Rubber Band, real-time mode, one thread), so the
// mix keeps its key at any tempo. It takes the same ratio and converts the device rate on the way
// (its pitch scale undoes the rate change). It is fed fixed blocks of kMaxInput frames, gathered
// from whatever the calls bring, so its output too depends only on the input stream. A tempo
// change on a running stretcher hands it the new ratio (it glides there); switching between
// stretching and resampling cross-fades as between resamplers.
#include <cstdint>
#include <vector>

namespace nubo {

class TempoConverter;

class TempoStage {
public:
    static constexpr int kMaxInput = 512;   // timeline frames per Process call
    static constexpr double kMaxRatio = 16.0;
    static constexpr int kFade = 128;       // output frames of a converter change (2.9 ms)

    // --- UI thread ------------------------------------------------------------------------------
    enum class Kind { Resample, KeyLockFiner, KeyLockFaster };  // the stretchers: Rubber Band R3, R2
    // Playback's: R3 with its short window costs what R2 does (bench_key_lock: ~7 % of a core at
    // 155 BPM) and keeps a sine's pitch (-57 dB residual), where R2 drifts 8-19 cents off.
    static constexpr Kind kKeyLock = Kind::KeyLockFiner;
    static double Clamp(double ratio);
    // A primed converter for the ratio, tagged with serial; null for ratio 1 (a plain copy).
    // outputRate matters only to a stretcher (its pitch scale is 44100 / outputRate).
    static TempoConverter* Make(double ratio, int64_t serial, Kind kind = Kind::Resample, int outputRate = 44100);
    static void Free(TempoConverter* c);
    static int64_t SerialOf(const TempoConverter* c);

    // --- whoever renders ------------------------------------------------------------------------
    TempoStage();
    TempoStage(const TempoStage&) = delete;
    TempoStage& operator=(const TempoStage&) = delete;

    // Starts over with c (null: a plain copy at ratio 1), forgetting all history and output.
    void Reset(TempoConverter* c, double ratio);
    // Cross-fades to c from the next input on. During a fade the latest request waits for its end.
    void Switch(TempoConverter* c, double ratio);
    double Ratio() const;
    // A plain copy with nothing buffered and nothing pending: the stage can be bypassed.
    bool Idle() const;
    // The lowest serial among the converters held, or above when it holds none.
    int64_t OldestSerial(int64_t above) const;

    // Converts frames (at most kMaxInput) of interleaved stereo into the buffers.
    void Process(const float* in, int frames);
    int Buffered() const;
    // Input frames given but not yet heard: the converter's filter and the unread output.
    int64_t HeldInput() const;
    // Moves up to frames of converted output to out; returns how many.
    int Take(float* out, int frames);

private:
    struct Lane {
        TempoConverter* conv = nullptr;  // null: copy
        double ratio = 1.0;
        int64_t fed = 0;     // input frames given
        int64_t skip = 0;    // output frames still to drop (the converter's priming)
        int64_t taken = 0;   // output frames taken
        std::vector<float> buf;
        int count = 0, read = 0;
        int Avail() const { return count - read; }
        void Start(TempoConverter* c, double r);
        void Feed(const float* in, int frames);
        int stretch(const float* in, int frames, float* o, int room);
    };
    void beginFade(TempoConverter* c, double ratio);
    void endFade();
    void adopt(Lane& a, TempoConverter* c);

    Lane lanes_[2];
    int cur_ = 0;            // lane playing; while fading, the other one fades in
    bool fading_ = false;
    int64_t fadeAt_ = 0;     // the current lane's output frame where the fade begins
    bool pending_ = false;
    TempoConverter* pendingConv_ = nullptr;
    double pendingRatio_ = 1.0;
};

}  // namespace nubo
