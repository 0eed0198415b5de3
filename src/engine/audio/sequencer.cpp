#include "engine/audio/sequencer.h"

#include <algorithm>

namespace nubo {

namespace {

// One step is 4725/2 frames at 44.1 kHz: step n at rate r begins n x 4725 x r / 88200 frames in.
constexpr int64_t kStepNum = 4725;
constexpr int64_t kStepDen = 2 * 44100;

// Semitones of the A natural minor scale's degrees above A.
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

}  // namespace

void StepSequencer::SetRate(int rate) {
    rate_ = rate > 0 ? rate : 44100;
    BeginAt(start_);
}

void StepSequencer::Set(int index, int value) {
    if (index >= 0 && index < kSteps)
        table_[index] = uint8_t(value >= 1 && value <= 18 ? value : 0);
    else if (index == kChainEntry)
        chain_ = std::clamp(value, 1, 4);  // 0 cannot come: one pattern always stays enabled
    else if (index == kScaleEntry)
        chromatic_ = value != 0;
}

void StepSequencer::BeginAt(int step) {
    next_ = std::clamp(step, 0, kSteps - 1);
    nextAt_ = frame_ = Onset(next_);
}

int64_t StepSequencer::Onset(int64_t n) const {
    const int64_t num = n * kStepNum * rate_;
    int64_t q = num / kStepDen, r = num % kStepDen;
    if (2 * r > kStepDen || (2 * r == kStepDen && (q & 1))) ++q;  // halves to the even neighbour
    return q;
}

int StepSequencer::Semitones(int value, bool chromatic) {
    const int d = kOwnPitchRow - value;  // rows up the screen have lower values
    if (chromatic) return d;
    const int octave = d >= 0 ? d / 7 : -((6 - d) / 7);
    return 12 * octave + kMinor[d - 7 * octave];
}

bool StepSequencer::trigger(int& semitones) {
    const int v = table_[next_ % (chain_ * 16)];
    ++next_;
    nextAt_ = Onset(next_);
    if (v == 0) return false;  // a rest: the last note rings on
    semitones = Semitones(v, chromatic_);
    return true;
}

}  // namespace nubo
