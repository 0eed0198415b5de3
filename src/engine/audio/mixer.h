#pragma once
// The render side of the engine: render() turns queued pieces into sound.
//   pieces -> tracks (gain, volume, stereo mode) -> tempo -> (+ studio voice) -> master volume
//   -> limiter -> out
// The studio voice sounds only in live output, not in an export.
// Timeline positions count frames of 44.1 kHz stereo (a byte position / 4). The timeline plays
// from 0 at Start and never passes the play limit: at the limit it waits, silent.
//
// Threads: see commands.h. The UI thread only pushes commands and reads the replies.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/commands.h"
#include "engine/audio/limiter.h"
#include "engine/audio/pitch.h"
#include "engine/audio/studio_voice.h"
#include "engine/audio/tempo_stage.h"

namespace nubo {

class TakeWriter;

class Mixer {
public:
    static constexpr int kTracks = 17;
    static constexpr int kMaxPieces = 4096;
    static constexpr int kRamp = 128;          // de-click ramp, frames (2.9 ms)
    static constexpr int kTimelineRate = 44100;

    explicit Mixer(size_t queueCapacity = 16384);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- UI thread -------------------------------------------------------------------------
    // Start and Pitch get their tempo converter here. False when the queue is full.
    bool Push(const Command& c);
    int64_t TimelineFrames() const { return timeline_.load(std::memory_order_acquire); }
    // The timeline frame of the output made so far: behind TimelineFrames by what the tempo
    // converter still holds, except while waiting at the limit (nothing more comes out then).
    int64_t HeardFrames() const { return heard_.load(std::memory_order_acquire); }
    // Serial of the last Start that TimelineFrames already counts from.
    int32_t StartSerial() const { return startSerial_.load(std::memory_order_acquire); }
    int64_t RetiredPieces() const { return retired_.load(std::memory_order_acquire); }
    int64_t ClearedGeneration() const { return cleared_.load(std::memory_order_acquire); }
    bool Waiting() const { return waiting_.load(std::memory_order_acquire); }
    // Highest output level since the last call, 0-32767.
    int TakePeak() { return peak_.exchange(0, std::memory_order_acq_rel); }
    // The last VoiceTake command applied: once it is the one that ended a take, the writer is let go.
    int32_t TakeSerial() const { return takeSerial_.load(std::memory_order_acquire); }
    // The studio voice's replies (sounding, clock, level, source floor).
    StudioVoice& Voice() { return voice_; }
    const StudioVoice& Voice() const { return voice_; }

    // --- whoever renders (one thread at a time) -----------------------------------------------
    enum class Mode {
        Live,        // always fills the block; silence while stopped or waiting at the limit
        UntilLimit,  // stops at the limit and returns what it made (export)
    };
    // Interleaved stereo float at the output rate. Returns the frames made.
    int Render(float* out, int frames, Mode mode = Mode::Live);
    // The tempo converter's remaining output, fed with silence: the tail after the last input.
    int RenderTail(float* out, int frames);
    // Output frames made since the last Start was applied (the renderer's own count).
    int64_t OutputSinceStart() const { return outPos_; }

    // Applies queued commands without making sound (the owner of rendering, when the queue is full).
    void ApplyPending();

    // Only while nobody renders (device paused or closed).
    void SetOutputRate(int rate);
    // The writer that VoiceTake commands switch the voice's output to (it lives as long as the mixer).
    void SetVoiceTake(TakeWriter* take) { voiceTake_ = take; }
    int OutputRate() const { return outputRate_; }
    // An export's shape, only while nobody renders: the master limiter bypassed, one track
    // alone (solo >= 0). Reset restores the whole mix through the limiter.
    void SetExportShape(bool limiter, int solo) {
        limiterOn_ = limiter;
        solo_ = solo;
    }
    void Reset();

private:
    struct Piece {
        const int16_t* data;
        int64_t frames;  // frames at data
        int64_t start, end, from;
        float gain;
        int track;
        int channels;
        int fadeIn, fadeOut;  // ramp lengths at the two ends (0: none)
    };
    struct TrackGain {
        float l0 = 1, r0 = 1;   // ramp origin
        float l1 = 1, r1 = 1;   // target
        int64_t rampStart = -kRamp;  // timeline frame the ramp began at
        float L(int64_t t) const;
        float R(int64_t t) const;
    };

    bool applyCommands();  // false while a stop fade holds the rest of the queue back
    bool sumsBefore(int a, int b) const;  // the order of active_
    void apply(const Command& c);
    // One per kind of command; the render side's.
    void on(const cmd::Play& c);
    void on(const cmd::Start& c);
    void on(const cmd::Pos& c);
    void on(const cmd::Stop& c);
    void on(const cmd::TrackVolume& c);
    void on(const cmd::TrackMode& c);
    void on(const cmd::Master& c);
    void on(const cmd::Pitch& c);
    void on(const cmd::VoiceLoad& c);
    void on(const cmd::VoiceRestart& c);
    void on(const cmd::VoiceStop& c);
    void on(const cmd::VoiceSet& c);
    void on(const cmd::VoiceStep& c);
    void on(const cmd::VoicePlayMatrix& c);
    void on(const cmd::VoiceMatrixMode& c);
    void on(const cmd::VoiceTake& c);
    void on(const cmd::VoiceClick& c);
    void on(const cmd::VoiceMetroSong& c);
    void setTrackTarget(int track);
    void clearAll();
    bool audible() const;
    int produce(float* out, int frames);  // running output before master and limiter
    void mixTimeline(float* out, int frames);
    void mixPiece(float* out, const Piece& p, int64_t base, int64_t a, int64_t b);
    void stopFade(float* out, int frames);
    void finish(float* out, int frames);
    void publish();
    void renderVoice(float* out, int frames);
    // UI side: the converter for a pitch at the output rate, kept until the mixer lets go.
    TempoConverter* makeConverter(int pitch, bool keyLock);
    void freeConverters();

    SpscQueue<Command> queue_;
    std::atomic<int64_t> timeline_{0};
    std::atomic<int64_t> heard_{0};
    std::atomic<int32_t> startSerial_{0};
    int32_t appliedStart_ = 0;
    std::atomic<int64_t> retired_{0};
    std::atomic<int64_t> cleared_{0};
    std::atomic<bool> waiting_{false};
    std::atomic<int> peak_{0};
    std::atomic<bool> busy_{false};

    std::vector<Piece> pool_;
    std::vector<int> free_;     // free pool slots
    // Pool slots in one order whatever order they arrived in (start, track, ...): a float sum
    // depends on the order of its terms, and the transport queues more or less at a time as the
    // machine keeps up, so the order of arrival may differ from one render to the next.
    std::vector<int> active_;
    int64_t retiredCount_ = 0;

    int volume_[kTracks];
    int mode_[kTracks];
    TrackGain gains_[kTracks];
    float masterFrom_ = 0.8f, masterTo_ = 0.8f;
    int64_t masterRampStart_ = -kRamp;

    bool running_ = false;
    int64_t pos_ = 0;        // timeline frame
    int64_t limit_ = 0;      // timeline frame the output may not pass
    int64_t outPos_ = 0;     // output frames since Start
    int metroSongBpm_ = 0;   // the metronome waits for the next Start to click the song's beats
    int stopFade_ = 0;       // frames left of a stop's fade-out
    int64_t stopGeneration_ = 0;
    int pitch_ = kDefaultPitch;
    bool keyLock_ = false;
    int outputRate_ = kTimelineRate;
    bool resampling_ = false;    // the tempo stage is in the path
    TempoStage tempo_;
    int64_t lastSerial_ = 0;     // newest converter the render side has seen
    std::atomic<int64_t> converterFloor_{1};  // converters below this serial are let go
    // UI side.
    std::vector<TempoConverter*> converters_;  // made and not yet freed, oldest first
    int64_t nextSerial_ = 1;
    int uiPitch_ = kDefaultPitch;
    bool uiKeyLock_ = false;
    Limiter limiter_;
    bool limiterOn_ = true;
    int solo_ = -1;
    StudioVoice voice_;
    std::vector<float> scratch_;  // timeline frames for the converter
    TakeWriter* voiceTake_ = nullptr;
    bool taking_ = false;
    // A take begins with the voice's next start (the sequence's first step), not with the command:
    // the program prepares the sound in between while the device plays on.
    bool takeWaits_ = false;
    int64_t takeAskedAt_ = 0;  // the voice's RenderedFrames when the take was asked for
    std::atomic<int32_t> takeSerial_{0};
    std::vector<float> voiceScratch_;  // the voice alone, on its way to the take
};

}  // namespace nubo
