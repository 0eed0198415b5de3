#pragma once
// From a recipe to MIDI-like events: the key's scale, the chord of each bar, and the step
// patterns of the parts, at 140 BPM (one bar = 75600 frames at 44.1 kHz).
#include <cstdint>
#include <string>
#include <vector>

#include "recipe.h"

namespace soundlib {

constexpr int64_t kBarFrames = 75600;  // 4 beats at 140 BPM
constexpr int kRate = 44100;

struct Event {
    enum Type { NoteOff, NoteOn, Control, Program, Bend } type;
    int64_t frame;
    int channel;
    int a, b;  // note and velocity, controller and value, bank and program, bend value
};

struct Score {
    std::vector<Event> events;  // in time order; at one frame, note-offs before note-ons
    int64_t frames = 0;         // the musical length (the loop)
};

// The notes of a loop; seed makes the small velocity variations differ between loops.
Score Compose(const Loop& loop, int64_t frames, uint32_t seed);
// One sound for the hyper generator: a note (or chord) held for hold seconds.
Score ComposeHyper(const Hyper& h);
// The pitch class (0 = C) of a note or chord name ("A", "F#m", "Bb"); -1 when it is none.
int PitchClass(const std::string& name);

}  // namespace soundlib
