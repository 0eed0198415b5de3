#include "engine/audio/time_stretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/float_env.h"

namespace nubo {

namespace {

constexpr int kBlock = 8192;

float toFloat(int16_t s) { return float(s) / 32768.0f; }

int16_t toPcm(float v) {
    float x = std::nearbyint(v * 32767.0f);
    return int16_t(std::clamp(x, -32768.0f, 32767.0f));
}

}  // namespace

std::vector<int16_t> StretchToLength(const int16_t* pcm, int64_t frames, int64_t outFrames,
                                     const std::function<bool(int)>& progress) {
    std::vector<int16_t> out;
    if (!pcm || frames <= 0 || outFrames <= 0) return out;
    StandardFloatScope standard;
    using RB = RubberBand::RubberBandStretcher;
    // Offline, finer engine, both channels together so that the stereo image stays put; one
    // thread, so that nothing about the result depends on how threads were scheduled.
    RB rb(44100, 2,
          RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionChannelsTogether | RB::OptionThreadingNever,
          double(outFrames) / double(frames), 1.0);
    rb.setExpectedInputDuration(size_t(frames));
    rb.setMaxProcessSize(kBlock);

    std::vector<float> left(kBlock), right(kBlock);
    float* chans[2] = {left.data(), right.data()};
    auto feed = [&](int64_t at, int n) {
        for (int i = 0; i < n; ++i) {
            left[size_t(i)] = toFloat(pcm[size_t(at + i) * 2]);
            right[size_t(i)] = toFloat(pcm[size_t(at + i) * 2 + 1]);
        }
    };
    // The study pass sees the whole sound first; the process pass then makes the output.
    for (int64_t at = 0; at < frames; at += kBlock) {
        int n = int(std::min<int64_t>(kBlock, frames - at));
        feed(at, n);
        rb.study(chans, size_t(n), at + n >= frames);
        if (progress && !progress(int(at * 30 / frames))) return {};
    }
    out.reserve(size_t(outFrames) * 2);
    std::vector<float> ol(kBlock), orr(kBlock);
    float* outs[2] = {ol.data(), orr.data()};
    auto drain = [&] {
        for (int avail = rb.available(); avail > 0; avail = rb.available()) {
            size_t got = rb.retrieve(outs, size_t(std::min(avail, kBlock)));
            for (size_t i = 0; i < got; ++i) {
                out.push_back(toPcm(ol[i]));
                out.push_back(toPcm(orr[i]));
            }
        }
    };
    for (int64_t at = 0; at < frames; at += kBlock) {
        int n = int(std::min<int64_t>(kBlock, frames - at));
        feed(at, n);
        rb.process(chans, size_t(n), at + n >= frames);
        drain();
        if (progress && !progress(30 + int(at * 70 / frames))) return {};
    }
    drain();
    // The stretcher gives about the length asked for; the loop must be exact to the frame.
    out.resize(size_t(outFrames) * 2, 0);
    if (progress) progress(100);
    return out;
}

}  // namespace nubo
