#pragma once
// Decoded sound for pieces that cannot play straight from an archive's mapped memory: separate
// wave files (source 99, the intro music) and archive entries in another format. Each is decoded
// once on the UI thread (libsndfile, read as decoding.h says: an MP3's coders' delay skipped, a
// sound as long as it really is), converted to 44.1 kHz 16-bit stereo (libsoxr) and kept. An
// entry is only dropped once the mixer has let go of every piece that used it.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace nubo {

class SoundFile;

struct CachedWave {
    std::string key;
    std::vector<int16_t> pcm;  // interleaved stereo, 44.1 kHz
    int64_t frames = 0;
    int64_t lastGeneration = 0;  // the play generation that last used it
    bool cutShort = false;       // the file ended before the length its header gives (damaged)
};

class WaveCache {
public:
    // Beyond the budget, entries no piece plays from are dropped; the limit holds for everything,
    // the sounds in use included: a sound that would pass it is not decoded.
    explicit WaveCache(size_t budgetBytes = size_t(512) << 20, size_t limitBytes = size_t(1536) << 20)
        : budget_(budgetBytes), limit_(limitBytes) {}

    // A wave file, decoded on first use; null when missing or not a sound file.
    const CachedWave* File(const std::string& path, int64_t generation, int64_t clearedGeneration);
    // A sound file held in memory (an archive entry), keyed by the caller.
    const CachedWave* Memory(const std::string& key, const uint8_t* bytes, size_t size, int64_t generation,
                             int64_t clearedGeneration);
    void Clear() { entries_.clear(); total_ = 0; }
    // A file rewritten in place: its earlier decodings are never found again (they go once unused).
    // Size and time alone may not tell two writes apart within the file system's clock tick.
    void Forget(const std::string& path);
    size_t Bytes() const { return total_; }

private:
    const CachedWave* insert(CachedWave&& w, int64_t clearedGeneration);
    void dropUnused(size_t target, int64_t clearedGeneration);
    const CachedWave* decodeAndKeep(SoundFile& sound, const std::string& key, int64_t generation,
                                    int64_t clearedGeneration);
    CachedWave* find(const std::string& key, int64_t generation);

    size_t budget_;
    size_t limit_;
    size_t total_ = 0;
    std::list<CachedWave> entries_;  // most recently used first; list: addresses stay put
};

}  // namespace nubo
