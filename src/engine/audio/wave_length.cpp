// AWaveDauer and BWaveDauer: how long a wave is, in bytes of 44.1 kHz 16-bit stereo audio.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <istream>

#include <sndfile.h>

#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"
#include "platform/mapped_file.h"

namespace nubo {

namespace {

uint32_t rd32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t rd16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Bytes at 44.1 kHz stereo 16-bit; 0 for a rate no sound has, and never beyond the last bar.
int64_t AtCdRate(int64_t frames, int sampleRate) {
    if (frames <= 0 || sampleRate < kMinWaveRate || sampleRate > kMaxWaveRate) return 0;
    double cd = std::min(double(frames) * 44100.0 / sampleRate, double(kMaxWaveFrames));
    return int64_t(std::llround(cd)) * 4;
}

// What libsndfile decodes beside RIFF WAVE (AIFF, FLAC, Ogg Vorbis, Opus, MP3): its frame count.
int64_t decodedLength(const std::string& path) {
    int fd = OpenRegularFile(path);  // a FIFO or a device would block the open
    if (fd < 0) return 0;
    SF_INFO info{};
    SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!f) return 0;
    sf_close(f);
    return info.channels > 0 ? AtCdRate(int64_t(info.frames), info.samplerate) : 0;
}

}  // namespace

// Any RIFF WAVE counts, whatever its sample format: the import converts it later. Other sound
// files count when libsndfile reads them.
int64_t Engine::AWaveDauer(const std::string& file) {
    const std::string path = ToNativePath(file);
    int fd = OpenRegularFile(path);
    if (fd < 0) return 0;
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in | std::ios::binary);  // closes fd
    std::istream in(&buffer);
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), 12)) return 0;
    if (std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVE", 4)) return decodedLength(path);
    int channels = 0, rate = 0, blockAlign = 0;
    for (int guard = 0; guard < 4096; ++guard) {
        unsigned char c[8];
        if (!in.read(reinterpret_cast<char*>(c), 8)) return 0;
        uint32_t size = rd32(c + 4);
        std::streamoff next = in.tellg() + std::streamoff(size) + std::streamoff(size & 1);
        if (!std::memcmp(c, "fmt ", 4)) {
            unsigned char f[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return 0;
            channels = rd16(f + 2);
            rate = int(rd32(f + 4));
            blockAlign = rd16(f + 12);
        } else if (!std::memcmp(c, "data", 4)) {
            if (channels < 1 || blockAlign < 1) return 0;
            in.seekg(0, std::ios::end);
            int64_t avail = int64_t(in.tellg()) - int64_t(next - std::streamoff(size) - std::streamoff(size & 1));
            int64_t bytes = std::min<int64_t>(size, std::max<int64_t>(avail, 0));  // a cut-short file counts what it holds
            return AtCdRate(bytes / blockAlign, rate);
        }
        in.seekg(next);
    }
    return 0;
}

int64_t Engine::BWaveDauer(const MappedFile* archive, int64_t offset) {
    if (!archive || !archive->IsOpen()) return 0;
    WaveData w = FindWaveData(archive->Data(), archive->Size(), offset);
    if (!w.valid()) return 0;
    if (w.channels == 2 && w.sampleRate == 44100) return std::min(w.bytes, kMaxWaveFrames * 4);
    return AtCdRate(w.bytes / (int64_t(w.channels) * 2), w.sampleRate);
}

}  // namespace nubo
