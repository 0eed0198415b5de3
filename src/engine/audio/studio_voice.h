#pragma once
// The studio voice: one sound outside the timeline, played at a key's pitch through the effect
// chain and added to the output in the same render() pass as the mix.
//   source (loop or once) -> pitch (band-limited resampler) -> the effects (studio_effects.h:
//   low-pass -> waveshaper -> robot -> echo -> volume)
// Every effect is switched by its LED through a short cross-fade and every parameter glides to
// its value, so nothing the user does clicks. The voice works frame by frame: its output does not
// depend on how a span is split into blocks.
//
// Matrix mode (the hyper generator): the source is not played as it is but as the notes of the
// step sequencer (sequencer.h), each from the source's start at its row's pitch, through the same
// effects. A new note cuts the one before with a short fade; a rest lets it ring. The mode holds
// until the voice is stopped.
//
// Threads: like the mixer's (commands.h). SetRate allocates and runs only while nobody renders;
// the rest runs on the render side and never allocates, locks or touches a file. The source's
// frames must stay valid until the voice reports that it let go of them (SourceFloor).
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/sequencer.h"
#include "engine/audio/metronome.h"
#include "engine/audio/stretch_stage.h"
#include "engine/audio/studio_effects.h"

namespace nubo {

class StudioVoice {
public:
    static constexpr int kSourceRate = 44100;
    static constexpr int kHalfTaps = 24;    // resampler half-width in zero crossings at unit ratio

    StudioVoice();

    // --- only while nobody renders ----------------------------------------------------------
    void SetRate(int rate);  // allocates the delay lines; the voice falls silent
    int Rate() const { return rate_; }
    // The time stretch's engine (R3 unless told), made anew at the rate; the voice falls silent.
    void SetStretchKind(StretchStage::Kind kind);

    // --- whoever renders -----------------------------------------------------------------------
    // Plays frames of interleaved 16-bit (1 or 2 channels) at 44.1 kHz from the start. A sounding
    // voice first fades out. serial names the source for SourceFloor; start numbers this start
    // for StartSerial.
    void Load(const int16_t* data, int64_t frames, int channels, int64_t serial, int32_t start = 0);
    void Restart(int32_t start = 0);  // the loaded source from its start
    void Stop();            // fades out, then silent
    // The sequencer: its table (StepSequencer::Set), the step it starts from (position 1-64 is step
    // position - 1, 0 the first; a playing sequence goes there at once), and matrix mode on.
    void SetStep(int index, int value) { seq_.Set(index, value); }
    void PlayMatrix(int position);
    void MatrixMode();
    void Set(int param, int value);  // a VoiceParam: the effect chain's or the time stretch's
    // The metronome's click (stretch_stage.h's MetroStart clicks it); frames valid while set.
    void SetClick(const int16_t* data, int64_t frames, int channels) { metro_.SetClick(data, frames, channels); }
    void MetroFollow(int bpm, int64_t framesAgo) { metro_.Follow(bpm, framesAgo); }
    // Adds the voice's output to out (interleaved stereo at the rate).
    void Render(float* out, int frames);

    // Replies for the UI thread.
    bool Sounding() const { return sounding_.load(std::memory_order_acquire); }
    // In matrix mode the sequence's clock: frames since its step 0.
    int64_t ClockFrames() const { return clock_.load(std::memory_order_acquire); }
    // The start the clock counts from: until a Load or Restart has begun, the one before.
    int32_t StartSerial() const { return startSerial_.load(std::memory_order_acquire); }
    int TakePeak() { return peak_.exchange(0, std::memory_order_acq_rel); }
    // Sources with a serial below this are no longer read.
    int64_t SourceFloor() const { return floor_.load(std::memory_order_acquire); }

    // Render side: frames rendered so far, and the index among them of the first frame of the
    // latest start (-1 before any). A take asked for before a start begins with that frame.
    int64_t RenderedFrames() const { return rendered_; }
    int64_t StartFrame() const { return startFrame_; }

    // Parameter values as last set (for an offline copy of the voice).
    int Value(int param) const { return value_[param]; }
    // Frames one pass of the loaded source lasts at the current key and rate.
    int64_t PassFrames() const;

private:
    enum class State { Idle, Playing, Fading };
    // One note of the sequence: the source from its start at a pitch, once.
    struct Note {
        const int16_t* data = nullptr;
        int64_t frames = 0;
        int channels = 2;
        int64_t serial = 0;
        double pos = 0, step = 1;
        int fade = 0;  // frames left of its cut; 0 while it plays on
        bool on = false;
    };

    void begin();                 // start the pending source from its first frame
    // Begun and not one frame made since: it may change without a fade (the calls that set up
    // the hyper generator's sequence arrive together), nothing was heard that could click.
    bool unheard() const { return state_ == State::Playing && frameClock_ == 0; }
    void silence();               // clear every state: the next sound starts from nothing
    void applyTarget(int param);  // a value to its effect or the source
    void snapAll();
    void publishFloor();
    double stepFor(int key) const;
    void readSource(double x, double s, float& l, float& r) const;
    static void readAt(const int16_t* data, int64_t frames, int channels, bool loop, double x, double s, float& l,
                       float& r);
    bool sourceFrame(float& l, float& r);  // false: a stretched frame, which skips the effects
    void renderFrame(float& l, float& r);
    void startNote(int semitones);
    void cutNotes();
    void noteFrame(Note& n, float& l, float& r);
    void setStretch(int param, int value);
    void applyStretchRatio();

    int rate_ = 44100;
    int value_[kVoiceParamCount];

    // Source.
    const int16_t* data_ = nullptr;
    int64_t frames_ = 0;
    int channels_ = 2;
    int64_t serial_ = 0;
    bool pendingLoad_ = false;  // the pending source starts once the fade has played
    bool pendingKept_ = false;  // a stop cancelled that start: the source is still the one a restart plays
    const int16_t* pendData_ = nullptr;
    int64_t pendFrames_ = 0;
    int pendChannels_ = 2;
    int64_t pendSerial_ = 0;
    int32_t pendStart_ = 0;
    int64_t lastSerial_ = 0;
    double pos_ = 0;       // source frame of the next output frame
    double step_ = 1;      // source frames per output frame
    bool loop_ = true;
    bool sourceDone_ = false;

    // Matrix mode: wanted (from MatrixMode until a stop), and running (the sound that plays now).
    StepSequencer seq_;
    bool matrix_ = false;
    bool seqRunning_ = false;
    Note notes_[2];   // the sounding note and the one it cut, fading out
    int cutLen_ = 128;

    State state_ = State::Idle;
    int fade_ = 0, fadeLen_ = 256;
    int64_t quietFrames_ = 0;
    int64_t frameClock_ = 0;
    int64_t rendered_ = 0;      // frames Render made since the voice was made
    int64_t startFrame_ = -1;   // the first frame of the latest start, counted as rendered_
    bool rendering_ = false;    // inside Render's loop: a start there sounds from the next frame

    VoiceEffects effects_;

    // Time stretch: in stretch mode the source plays through the stretcher at its own pitch and
    // skips the effect chain (the time-stretch studio has no effects); the metronome clicks on
    // the target tempo's beats from each start of the source.
    StretchStage stretch_;
    StretchStage::Kind stretchKind_ = StretchStage::Kind::Finer;
    bool stretchOn_ = false;
    int regler_ = 16384;   // StretchRegler as sent
    int metroBpm_ = 0;     // the metronome's tempo as last started
    Metronome metro_;

    std::atomic<bool> sounding_{false};
    std::atomic<int64_t> clock_{0};
    std::atomic<int32_t> startSerial_{0};
    std::atomic<int> peak_{0};
    std::atomic<int64_t> floor_{1};
};

}  // namespace nubo
