#include "engine/audio/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/files.h"
#include "engine/audio/engine_detail.h"

namespace nubo {

using namespace engine_detail;

// ---- Recording -------------------------------------------------------------------------------

int64_t Engine::recordNow() const {
    if (recordClock_) return recordClock_(recordClockContext_);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Render side. The block whose rendering applied the awaited start holds the timeline's first
// frame, OutputSinceStart frames before its end; the device plays the block after what it holds.
void Engine::noteTimelineStart(int frames) {
    int32_t want = recStartSerial_.load(std::memory_order_acquire);
    if (want == 0 || mixer_.StartSerial() != want) return;
    const int64_t ahead = int64_t(device_->LatencyFrames()) + frames - mixer_.OutputSinceStart();
    recorder_.TimelineHeardAt(recordNow() + ahead * 1000000000 / std::max(mixer_.OutputRate(), 1));
    recStartSerial_.compare_exchange_strong(want, 0, std::memory_order_acq_rel);
}

bool Engine::openCapture() {
    if (!capture_) return false;
    if (capture_->IsOpen()) return true;
    if (!capture_->Open(recorder_)) return false;
    recorder_.Prepare(capture_->Rate(), capture_->LatencyFrames());
    recorder_.SetGain(inputLevel_);
    capture_->Resume();
    return true;
}

void Engine::closeCapture() {
    if (capture_ && capture_->IsOpen()) capture_->Close();
}

void Engine::ARecInput(int level) {
    inputLevel_ = std::clamp(level, 0, 32767);
    recorder_.SetGain(inputLevel_);
}

void Engine::ARecDuplex(const std::string& mode) { duplexTest_ = mode == "test"; }

void Engine::SetRecMode(bool on) {
    assertUi();
    recMode_ = on;
}

// The take is written at the rate that makes it last, at the mix tempo, as long as it was played
// along: at 150 BPM four seconds of input fill 150/140 x four seconds of the timeline.
int Engine::ARecTest(const std::string& path) {
    assertUi();
    if (recArmed_) ARecStop();
    if (!openCapture()) return 0;
    // The take runs with the song, and whether the card plays while it records is asked of the
    // open output: take back one that a stop released.
    reacquireOutput();
    const double tempo = TempoFromPitch(pitch_);
    const int rate = int(std::lround(capture_->Rate() * 140.0 / tempo));
    if (!take_.Start(ToNativePath(path), rate, 2)) return 0;
    meterAsked_ = std::chrono::steady_clock::now();
    recorder_.Arm(&take_, int64_t(recordOffsetMs_) * 1000000);
    recArmed_ = true;
    startSent_ = false;
    return duplexTest_ || !deviceOpen_ || !device_->Audible() ? 1 : 2;
}

int Engine::ARecTimer() {
    if (!recArmed_) return 0;
    bool lost = capture_ && capture_->Lost();
    return take_.CutShort() || lost ? 0x10 : 0;
}

int Engine::ARecStop() {
    assertUi();
    if (!recArmed_) return 0;
    const bool lost = capture_ && capture_->Lost();
    if (capture_ && capture_->IsOpen()) capture_->Pause();
    recorder_.Disarm();
    recStartSerial_.store(0, std::memory_order_release);
    TakeWriter::Result r = take_.Finish();
    recArmed_ = false;
    startSent_ = false;
    // A device that went away is closed; the one still there goes on feeding the meter.
    if (lost) closeCapture();
    else if (capture_ && capture_->IsOpen()) capture_->Resume();
    meterAsked_ = std::chrono::steady_clock::now();
    return r.cutShort || lost ? 0x10 : 0;
}

// Reading the meter keeps the input open; an input that does not open is tried again now and then.
int Engine::RecInputLevel() {
    auto now = std::chrono::steady_clock::now();
    meterAsked_ = now;
    if (!capture_) return 0;
    if (!capture_->IsOpen()) {
        if (now - lastOpenTry_ < std::chrono::seconds(3)) return 0;
        lastOpenTry_ = now;
        if (!openCapture()) return 0;
    }
    return recorder_.TakeLevel();
}

}  // namespace nubo
