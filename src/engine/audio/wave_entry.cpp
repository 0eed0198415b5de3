/*
 * Finds the PCM data of a RIFF WAVE entry inside a caller's buffer without copying it. It walks
 * the chunks within the entry's bounds and accepts only 16-bit PCM with one to eight channels. Any
 * fault gives an empty WaveData. WaveHeader builds the matching 44-byte header for raw PCM.
 */
#include "engine/audio/wave_entry.h"

#include <cstring>

namespace nubo {

// Little-endian reads; the top byte widens to uint32_t before the shift by 24, so it cannot land
// in an int's sign bit.
static uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
static uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

WaveData FindWaveData(const uint8_t* base, size_t size, int64_t offset, int64_t length) {
    WaveData w;
    if (!base || offset < 0 || uint64_t(offset) >= size) return w;
    uint64_t avail = size - uint64_t(offset);
    // The entry ends at length when one is given and it fits, else at the buffer's end: size 1000,
    // offset 200 and length 0 give end 800.
    uint64_t end = (length > 0 && uint64_t(length) < avail) ? uint64_t(length) : avail;
    const uint8_t* p = base + offset;
    if (end < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return w;
    uint64_t pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= end) {
        const uint8_t* chunk = p + pos;
        uint64_t chunkSize = rd32(chunk + 4);
        uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || body + 16 > end) return {};
            uint16_t format = rd16(p + body);
            w.channels = rd16(p + body + 2);
            w.sampleRate = int(rd32(p + body + 4));
            w.bitsPerSample = rd16(p + body + 14);
            // PCM, or the extensible format carrying PCM.
            if ((format != 1 && format != 0xFFFE) || w.channels < 1 || w.channels > 8 || w.bitsPerSample != 16 ||
                w.sampleRate < 1000 || w.sampleRate > 384000)
                return {};
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return {};
            uint64_t bytes = chunkSize;
            if (body + bytes > end) bytes = end - body;  // a cut-short entry plays what it holds
            uint64_t frame = uint64_t(w.channels) * 2;
            // Only whole frames are kept: stereo frames are 4 bytes, so 1003 bytes become 1000.
            bytes -= bytes % frame;
            if (bytes == 0) return {};
            w.pcm = p + body;
            w.bytes = int64_t(bytes);
            return w;
        }
        // Chunk bodies are padded to an even length: a 7-byte chunk at 12 puts the next chunk at
        // 28.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return {};
}

std::vector<uint8_t> WaveHeader(int64_t dataBytes, int channels, int sampleRate, int bits) {
    std::vector<uint8_t> h(44);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i)); };
    auto put16 = [&](size_t at, uint16_t v) { h[at] = uint8_t(v); h[at + 1] = uint8_t(v >> 8); };
    std::memcpy(h.data(), "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the data.
    put32(4, uint32_t(36 + dataBytes));
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, uint16_t(channels));
    put32(24, uint32_t(sampleRate));
    put32(28, uint32_t(sampleRate * channels * bits / 8));
    put16(32, uint16_t(channels * bits / 8));
    put16(34, uint16_t(bits));
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, uint32_t(dataBytes));
    return h;
}

}  // namespace nubo
