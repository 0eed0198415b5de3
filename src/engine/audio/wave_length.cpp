// AWaveDauer and BWaveDauer: how long a wave is, in bytes of 44.1 kHz 16-bit stereo audio.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <istream>

#include <sys/stat.h>

#include "engine/audio/decoding.h"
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

// What libsndfile decodes beside RIFF WAVE (AIFF, FLAC, Ogg Vorbis, Opus, MP3): the frames it
// really holds, decoded when the decoder cannot vouch for a count.
int64_t decodedLength(const std::string& path) {
    if (!FileExists(path)) return 0;  // a FIFO or a device would block the open
    SoundFile sound;
    if (!sound.Open(path)) return 0;
    const SF_INFO& info = sound.Info();
    if (info.channels < 1 || info.samplerate < kMinWaveRate || info.samplerate > kMaxWaveRate) return 0;
    const int64_t limit = int64_t(std::ceil(double(kMaxWaveFrames) * info.samplerate / 44100.0)) + 1;
    return AtCdRate(sound.Frames(limit), info.samplerate);
}

bool isRiffWave(const std::string& path) {
    int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in | std::ios::binary);  // closes fd
    std::istream in(&buffer);
    unsigned char h[12];
    return in.read(reinterpret_cast<char*>(h), 12) && !std::memcmp(h, "RIFF", 4) && !std::memcmp(h + 8, "WAVE", 4);
}

}  // namespace

// A length found by decoding takes as long as the decoding: asked again (the import, the tempo
// detection, every load of a mix) the file, unchanged, is not decoded again.
int64_t Engine::measuredLength(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    std::string key = path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
    auto it = lengths_.find(key);
    if (it != lengths_.end()) return it->second;
    int64_t bytes = decodedLength(path);
    if (lengths_.size() >= 4096) lengths_.clear();
    lengths_.emplace(std::move(key), bytes);
    return bytes;
}

bool Engine::AWavePadded(const std::string& file) {
    const std::string path = ToNativePath(file);
    if (!FileExists(path) || isRiffWave(path)) return false;
    SoundFile sound;
    return sound.Open(path) && sound.PaddedEnd();
}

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
    if (std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVE", 4)) return measuredLength(path);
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
