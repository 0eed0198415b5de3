#pragma once
// The time-stretch studio's metronome: a click on every beat of the target tempo, in step with
// the studio voice. Beat k of a grid falls on output frame anchor + round(k x rate x 60 / bpm),
// computed in integers from the grid's start, so the clicks never drift. The voice anchors a
// grid at the first frame of every start of its source; a new tempo keeps the beat's phase, so
// the clicks stay with the stretched loop while the target slider moves. The first beat of each
// bar of four is accented.
//
// Threads: SetRate runs only while nobody renders; the rest runs on the render side and never
// allocates, locks or touches a file. The click's frames must stay valid while it is set.
#include <cstdint>

namespace nubo {

class Metronome {
public:
    void SetRate(int rate);

    // --- whoever renders -------------------------------------------------------------------------
    void SetClick(const int16_t* data, int64_t frames, int channels);  // 44.1 kHz, 1 or 2 channels
    void Start(int bpm);   // clicks from the next beat of the running grid
    void Stop();
    void Anchor();         // beat 0 of a new grid is the next frame
    // Clicks at bpm on a grid whose beat 0 was framesAgo output frames back: the song's beats
    // while a take records along with it.
    void Follow(int bpm, int64_t framesAgo);
    bool Running() const { return on_; }
    // Adds one frame (the click when it sounds) and moves on.
    void Next(float& l, float& r);
    void Render(float* out, int frames);  // interleaved stereo, added

private:
    int64_t beatFrame(int64_t k) const;  // frame of beat k of the grid

    int rate_ = 44100;
    const int16_t* click_ = nullptr;
    int64_t clickFrames_ = 0;
    int clickChannels_ = 2;
    bool on_ = false;
    int bpm_ = 140;
    int64_t t_ = 0;        // output frames counted
    int64_t anchor_ = 0;   // frame of the grid's beat 0
    int64_t beat_ = 0;     // the grid's next beat
    int64_t next_ = 0;     // its frame
    int64_t counted_ = 0;  // beats clicked since the anchor: every fourth is accented
    double at_ = -1;       // position in the click (at 44.1 kHz) while it sounds, else -1
    float gain_ = 1.0f;
};

}  // namespace nubo
