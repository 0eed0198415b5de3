#pragma once
// The hyper generator's step sequencer, as the studio voice plays it ("matrix mode"): when each
// step begins and which note it plays. The voice plays the notes.
//
// Invariants the tests hold it to:
// - Step n begins round(n x 2362.5 x rate / 44100) frames after the sequence's origin (375/7 ms a
//   step, halves to the even neighbour), computed from n and never accumulated: nothing drifts
//   however long it plays, at any output rate.
// - The table's 64 entries hold 0 (a rest) or a row value 1-18; the chain's length x 16 steps
//   loop. A new entry, chain length or scale counts from the next step on: no restart, no gap.
// - Value 13 (row 12, the default note) plays the sound at its own pitch; each row higher on the
//   screen (one value less) is the next note of the A natural minor scale up, each row lower the
//   next one down; with the scale switch on, semitones. The library's sounds are tuned to A.
//
// Threads: the render side only (like the voice); nothing here allocates.
#include <cstdint>

namespace nubo {

class StepSequencer {
public:
    static constexpr int kSteps = 64;        // 4 chain slots x 16 steps
    static constexpr int kChainEntry = 64;   // Set index of the chain length (WaveParam::ChainLength)
    static constexpr int kScaleEntry = 65;   // Set index of the scale switch (WaveParam::Scale)
    static constexpr int kOwnPitchRow = 13;  // the value that plays the sound as it is

    void SetRate(int rate);
    void Set(int index, int value);  // 0-63 a step, 64 the chain length (1-4), 65 the scale (1: semitones)
    void SetStart(int step) { start_ = step < 0 ? 0 : step % kSteps; }
    int Start() const { return start_; }

    // The sequence from its start step (or from step): that step begins with the next frame.
    void Begin() { BeginAt(start_); }
    void BeginAt(int step);

    // One output frame: true when a note begins with it, with its pitch in semitones.
    bool Tick(int& semitones) {
        bool note = false;
        if (frame_ == nextAt_) note = trigger(semitones);
        ++frame_;
        return note;
    }
    // Frames played since the origin (step 0): the clock the step lights follow.
    int64_t Clock() const { return frame_; }

    // The pitch of a row value, in semitones from the sound's own.
    static int Semitones(int value, bool chromatic);
    // The frame step n begins at, from the origin.
    int64_t Onset(int64_t n) const;

private:
    bool trigger(int& semitones);

    int rate_ = 44100;
    uint8_t table_[kSteps] = {};
    int chain_ = 1;
    bool chromatic_ = false;
    int start_ = 0;
    int64_t frame_ = 0;    // the next frame, counted from the origin
    int64_t next_ = 0;     // the step that begins next
    int64_t nextAt_ = 0;   // its first frame
};

}  // namespace nubo
