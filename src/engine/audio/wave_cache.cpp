#include "engine/audio/wave_cache.h"

#include <soxr.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/pcm.h"

namespace nubo {

namespace {

// libsndfile reading from a byte span.
struct MemoryReader {
    const uint8_t* bytes;
    sf_count_t size;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* u) { return static_cast<MemoryReader*>(u)->size; }
sf_count_t memSeek(sf_count_t offset, int whence, void* u) {
    auto* m = static_cast<MemoryReader*>(u);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->size;
    m->pos = std::clamp<sf_count_t>(base + offset, 0, m->size);
    return m->pos;
}
sf_count_t memRead(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<MemoryReader*>(u);
    sf_count_t n = std::clamp<sf_count_t>(m->size - m->pos, 0, count);
    std::memcpy(ptr, m->bytes + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* u) { return static_cast<MemoryReader*>(u)->pos; }

// Reads the whole sound, makes it stereo 44.1 kHz 16-bit. False for anything unreadable.
bool decode(SNDFILE* f, const SF_INFO& info, CachedWave& w) {
    if (info.channels < 1 || info.samplerate < 1000 || info.frames <= 0 ||
        info.frames > WaveCache::kMaxSeconds * int64_t(info.samplerate))
        return false;
    std::vector<float> raw(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(f, raw.data(), info.frames);
    if (got <= 0) return false;
    std::vector<float> stereo(size_t(got) * 2);
    for (sf_count_t i = 0; i < got; ++i) {
        const float* s = raw.data() + size_t(i) * size_t(info.channels);
        stereo[size_t(i) * 2] = s[0];
        stereo[size_t(i) * 2 + 1] = info.channels > 1 ? s[1] : s[0];
    }
    raw.clear();
    raw.shrink_to_fit();
    if (info.samplerate != 44100) {
        double ratio = 44100.0 / info.samplerate;
        std::vector<float> out(size_t(std::ceil(double(got) * ratio)) * 2 + 64);
        // One shot, high quality (20 bits, more than the 16 the cache keeps): two to four times as
        // fast as libsamplerate's medium sinc here, and VHQ would halve that for nothing audible.
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_runtime_spec_t rt = soxr_runtime_spec(1);
        size_t made = 0;
        soxr_error_t err = soxr_oneshot(info.samplerate, 44100, 2, stereo.data(), size_t(got), nullptr,
                                        out.data(), out.size() / 2, &made, nullptr, &q, &rt);
        if (err || made == 0) return false;
        out.resize(made * 2);
        stereo.swap(out);
    }
    w.frames = int64_t(stereo.size() / 2);
    w.pcm.resize(stereo.size());
    ToPcm16(stereo.data(), w.pcm.data(), stereo.size());
    return true;
}

}  // namespace

CachedWave* WaveCache::find(const std::string& key, int64_t generation) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == key) {
            entries_.splice(entries_.begin(), entries_, it);
            it->lastGeneration = generation;
            return &*it;
        }
    return nullptr;
}

const CachedWave* WaveCache::insert(CachedWave&& w, int64_t clearedGeneration) {
    total_ += w.pcm.size() * sizeof(int16_t);
    entries_.push_front(std::move(w));
    // Drop the least recently used entries the mixer no longer plays from.
    for (auto it = std::prev(entries_.end()); total_ > budget_ && it != entries_.begin();) {
        auto prev = std::prev(it);
        if (it->lastGeneration < clearedGeneration) {
            total_ -= it->pcm.size() * sizeof(int16_t);
            entries_.erase(it);
        }
        it = prev;
    }
    return &entries_.front();
}

const CachedWave* WaveCache::File(const std::string& path, int64_t generation, int64_t clearedGeneration) {
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // The key carries size and time, so a file changed on disk is decoded afresh.
    std::string key = "file:" + path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
    if (CachedWave* w = find(key, generation)) return w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return nullptr;
    return decodeAndKeep(f, info, key, generation, clearedGeneration);
}

const CachedWave* WaveCache::Memory(const std::string& key, const uint8_t* bytes, size_t size, int64_t generation,
                                    int64_t clearedGeneration) {
    std::string k = "mem:" + key;
    if (CachedWave* w = find(k, generation)) return w;
    MemoryReader m{bytes, sf_count_t(size)};
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &m);
    if (!f) return nullptr;
    return decodeAndKeep(f, info, k, generation, clearedGeneration);
}

// Decodes an opened sound into the cache under key, and closes it.
const CachedWave* WaveCache::decodeAndKeep(SNDFILE* f, const SF_INFO& info, const std::string& key, int64_t generation,
                                           int64_t clearedGeneration) {
    CachedWave w;
    w.key = key;
    w.lastGeneration = generation;
    bool ok = decode(f, info, w);
    sf_close(f);
    return ok ? insert(std::move(w), clearedGeneration) : nullptr;
}

}  // namespace nubo
