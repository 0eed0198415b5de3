#pragma once
// Sample data in archives and ".zeb" sound files: at each entry's offset lies a complete RIFF
// WAVE file (PCM, 16-bit; the library's own entries are 44.1 kHz stereo). An archive record's
// Offset points at the entry's "RIFF" and its ByteLength counts the whole entry, header included.
// Everything here is bounds-checked: a damaged entry yields nothing, never a read outside it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nubo {

// Bounds for lengths and rates read from headers. Below 4 kHz nothing is a usable sound (and a 1 Hz
// header would claim hours per kilobyte); nothing longer than the arrangement's 999 bars at the
// timeline's 140 BPM can ever play, so longer sounds end there.
constexpr int kMinWaveRate = 4000;
constexpr int kMaxWaveRate = 768000;
constexpr int64_t kMaxWaveFrames = int64_t(999) * 75600;  // at 44.1 kHz

struct WaveData {
    const uint8_t* pcm = nullptr;  // first sample frame
    int64_t bytes = 0;             // length of the PCM data (whole frames)
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool valid() const { return pcm != nullptr && bytes > 0; }
};

// Parses the wave entry that starts at `offset` within [base, base + size). `length` limits the
// entry (0: up to the end of the buffer).
WaveData FindWaveData(const uint8_t* base, size_t size, int64_t offset, int64_t length = 0);

// A canonical 44-byte header for PCM data of the given format.
std::vector<uint8_t> WaveHeader(int64_t dataBytes, int channels = 2, int sampleRate = 44100, int bits = 16);

}  // namespace nubo
