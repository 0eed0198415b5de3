#include "engine/audio/wave_cache.h"

#include <soxr.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "engine/audio/float_env.h"
#include "engine/audio/decoding.h"
#include "engine/audio/pcm.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"

namespace nubo {

namespace {

// What a key names for a person: the file ("file:<path>:<size>:<time>"), or the archive and the
// entry's offset ("mem:<archive>@<address>:<offset>").
std::string shownName(const std::string& key) {
    if (key.rfind("file:", 0) == 0) {
        size_t time = key.rfind(':'), size = time == std::string::npos || time < 5 ? std::string::npos : key.rfind(':', time - 1);
        return size == std::string::npos || size < 5 ? key.substr(5) : key.substr(5, size - 5);
    }
    if (key.rfind("mem:", 0) == 0) {
        size_t at = key.rfind('@'), colon = key.rfind(':');
        if (at != std::string::npos && colon != std::string::npos && at < colon && at > 4)
            return key.substr(4, at - 4) + " (the entry at byte " + key.substr(colon + 1) + ")";
        return key.substr(4);
    }
    return key;
}

// The frames a sound of `frames` at `rate` makes at 44.1 kHz, bounded by the last bar. Bounded
// before it becomes an integer again: an unknown length (a cut Ogg) comes as the largest count.
int64_t CdFrames(int64_t frames, int rate) {
    return int64_t(std::min(std::ceil(double(frames) * 44100.0 / rate), double(kMaxWaveFrames)));
}

// Input frames beyond what the last bar can play are never read.
int64_t ReadableFrames(int rate) { return int64_t(std::ceil(double(kMaxWaveFrames) * rate / 44100.0)) + 64; }

// Reads the sound, makes it stereo 44.1 kHz 16-bit, a block at a time so that nothing but the
// result grows with its length. False for anything unreadable.
bool decode(SoundFile& sound, CachedWave& w) {
    StandardFloatScope standard;
    const SF_INFO& info = sound.Info();
    if (info.channels < 1 || info.samplerate < kMinWaveRate || info.samplerate > kMaxWaveRate) return false;
    // What the header claims bounds the reading (more would be another file's bytes); what it
    // does not claim is read to its end.
    const int64_t claimed = sound.Claimed();
    const int64_t readable = std::min(claimed >= 0 ? claimed : INT64_MAX, ReadableFrames(info.samplerate));
    if (readable <= 0) return false;
    const int64_t wanted = CdFrames(readable, info.samplerate);
    const bool convert = info.samplerate != 44100;
    soxr_t soxr = nullptr;
    if (convert) {
        // High quality (20 bits, more than the 16 the cache keeps): two to four times as fast as
        // libsamplerate's medium sinc here, and VHQ would halve that for nothing audible.
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_runtime_spec_t rt = soxr_runtime_spec(1);
        soxr_error_t err = nullptr;
        soxr = soxr_create(info.samplerate, 44100, 2, &err, nullptr, &q, &rt);
        if (!soxr || err) return false;
    }
    constexpr int64_t kBlock = 16384;
    const size_t outBlock = convert ? size_t(std::ceil(double(kBlock) * 44100.0 / info.samplerate)) + 64 : size_t(kBlock);
    std::vector<float> raw(size_t(kBlock) * size_t(info.channels)), stereo(size_t(kBlock) * 2), out(outBlock * 2);
    w.pcm.clear();
    // Room for what the decoder vouches for; a count it does not vouch for is no reason for memory.
    if (sound.Vouched() >= 0) w.pcm.reserve(size_t(CdFrames(std::min(sound.Vouched(), readable), info.samplerate)) * 2);
    auto keep = [&](const float* frames, size_t n) {
        n = std::min<size_t>(n, size_t(wanted) - w.pcm.size() / 2);
        size_t at = w.pcm.size();
        w.pcm.resize(at + n * 2);
        ToPcm16(frames, w.pcm.data() + at, n * 2);
    };
    int64_t done = 0;
    bool ok = true;
    for (bool end = false; !end && w.pcm.size() / 2 < size_t(wanted);) {
        int64_t got = 0;
        if (done < readable) got = sound.Read(raw.data(), std::min(kBlock, readable - done));
        done += got;
        end = got == 0;
        for (int64_t i = 0; i < got; ++i) {
            const float* s = raw.data() + size_t(i) * size_t(info.channels);
            stereo[size_t(i) * 2] = s[0];
            stereo[size_t(i) * 2 + 1] = info.channels > 1 ? s[1] : s[0];
        }
        if (!convert) {
            keep(stereo.data(), size_t(got));
            continue;
        }
        // A null input tells the converter that the sound has ended: it flushes what it holds.
        size_t made = 0;
        soxr_error_t err = soxr_process(soxr, end ? nullptr : stereo.data(), size_t(got), nullptr, out.data(),
                                        outBlock, &made);
        if (err) {
            ok = false;
            break;
        }
        keep(out.data(), made);
        while (end && made == outBlock && w.pcm.size() / 2 < size_t(wanted)) {  // more to flush
            if (soxr_process(soxr, nullptr, 0, nullptr, out.data(), outBlock, &made)) break;
            keep(out.data(), made);
        }
    }
    if (soxr) soxr_delete(soxr);
    if (!ok || w.pcm.empty()) return false;
    w.pcm.shrink_to_fit();
    w.frames = int64_t(w.pcm.size() / 2);
    // Fewer frames than the header claims: the file was cut short, or its header is wrong.
    w.cutShort = claimed >= 0 && done < readable;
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

// Drops the least recently used entries the mixer no longer plays from until the total is at most target.
void WaveCache::dropUnused(size_t target, int64_t clearedGeneration) {
    if (entries_.empty()) return;
    for (auto it = std::prev(entries_.end()); total_ > target;) {
        bool first = it == entries_.begin();
        auto prev = first ? it : std::prev(it);
        if (it->lastGeneration < clearedGeneration) {
            total_ -= it->pcm.size() * sizeof(int16_t);
            entries_.erase(it);
        }
        if (first) break;
        it = prev;
    }
}

const CachedWave* WaveCache::insert(CachedWave&& w, int64_t clearedGeneration) {
    total_ += w.pcm.size() * sizeof(int16_t);
    entries_.push_front(std::move(w));
    auto newest = entries_.begin();
    // The new entry is in use: only older ones may go.
    int64_t kept = newest->lastGeneration;
    newest->lastGeneration = INT64_MAX;
    dropUnused(budget_, clearedGeneration);
    newest->lastGeneration = kept;
    return &entries_.front();
}

const CachedWave* WaveCache::File(const std::string& path, int64_t generation, int64_t clearedGeneration) {
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // The key carries size and time, so a file changed on disk is decoded afresh.
    std::string key = "file:" + path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec);
    if (CachedWave* w = find(key, generation)) return w;
    SoundFile sound;
    if (!sound.Open(path)) return nullptr;
    return decodeAndKeep(sound, key, generation, clearedGeneration);
}

void WaveCache::Forget(const std::string& path) {
    const std::string prefix = "file:" + path + ":";
    for (CachedWave& w : entries_)
        if (w.key.compare(0, prefix.size(), prefix) == 0) w.key.clear();
}

const CachedWave* WaveCache::Memory(const std::string& key, const uint8_t* bytes, size_t size, int64_t generation,
                                    int64_t clearedGeneration) {
    std::string k = "mem:" + key;
    if (CachedWave* w = find(k, generation)) return w;
    SoundFile sound;
    if (!sound.Open(bytes, size)) return nullptr;
    return decodeAndKeep(sound, k, generation, clearedGeneration);
}

// Decodes an opened sound into the cache under key. The sounds in use stay within the limit:
// checked before decoding from a length the decoder vouches for, else once decoded.
const CachedWave* WaveCache::decodeAndKeep(SoundFile& sound, const std::string& key, int64_t generation,
                                           int64_t clearedGeneration) {
    const SF_INFO& info = sound.Info();
    auto fits = [&](size_t need) {
        if (total_ + need > limit_) dropUnused(limit_ > need ? limit_ - need : 0, clearedGeneration);
        if (total_ + need <= limit_) return true;
        std::fprintf(stderr, "nubo: %s is not played: the sounds in use already fill %zu MB\n", shownName(key).c_str(),
                     total_ >> 20);
        return false;
    };
    if (info.samplerate >= kMinWaveRate && sound.Vouched() > 0 &&
        !fits(size_t(CdFrames(sound.Vouched(), info.samplerate)) * 2 * sizeof(int16_t)))
        return nullptr;
    CachedWave w;
    w.key = key;
    w.lastGeneration = generation;
    if (!decode(sound, w)) return nullptr;
    if (sound.Vouched() < 0 && !fits(w.pcm.size() * sizeof(int16_t))) return nullptr;
    return insert(std::move(w), clearedGeneration);
}

}  // namespace nubo
