#pragma once
// Rendering scores with FluidSynth, and the treatment that makes a loop of the result: the tail
// folded into the start, effects applied round the loop, the level matched.
#include <cstdint>
#include <string>
#include <vector>

#include "compose.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace soundlib {

struct Stereo {
    std::vector<float> l, r;
    size_t size() const { return l.size(); }
};

// One per thread: it holds the soundfont, loaded once; every score gets a fresh synthesizer on
// it, so that a render depends on its score alone (not on what was rendered before).
class Renderer {
public:
    explicit Renderer(const std::string& soundfont);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    Stereo Render(const Score& score, int64_t totalFrames);

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* base_ = nullptr;
    int fontId_ = -1;
};

// Everything past frames is added onto the start again (and again for tails longer than the loop):
// what the loop sounds like when it repeats.
void Fold(Stereo& s, int64_t frames);
// A resonant low-pass whose cutoff glides up (or down) over the loop, run round the loop twice so
// that the filter state at the loop point is the steady one.
void Sweep(Stereo& s, bool up);
// A rhythmic gate over each bar ('x' open, '.' nearly closed) with short ramps.
void Gate(Stereo& s, const std::string& pattern);
void Reverse(Stereo& s);
// Takes away what a loop holds of direct current (some patches carry an offset).
void RemoveDc(Stereo& s);
// A first-order high-pass at about 10 Hz for one-shots, which do not loop.
void BlockDc(Stereo& s);
// Two copies through slowly swept delays, one per side, round the loop: width that stays in phase.
void Chorus(Stereo& s, double level);
// A ping-pong echo of a dotted eighth, round the loop.
void Echo(Stereo& s, double level);

struct Levels {
    double rms = 0, peak = 0;
};
Levels Measure(const Stereo& s);
// Scales to the target RMS (dBFS); peaks that would pass the ceiling (dBFS) are limited, by at
// most maxLimitDb, beyond which the whole loop stays quieter.
void Normalise(Stereo& s, double targetRmsDb, double ceilingDb, double maxLimitDb = 0);
void FadeOut(Stereo& s, int64_t frames);
// Interleaved 16-bit PCM, rounded.
std::vector<int16_t> ToPcm(const Stereo& s);

}  // namespace soundlib
