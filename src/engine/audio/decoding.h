#pragma once
// Sound files as libsndfile reads them (WAVE, AIFF, FLAC, Ogg Vorbis and Opus) and MP3 through
// mpg123 (libsndfile's own MP3 decoder, used directly: libsndfile stops reading at the length it
// estimated, which for a variable bit rate without a tag is a fraction of the file), read for
// what they really hold:
// - An MP3 without a gapless tag begins with the coders' delay, which its decoder cannot know:
//   576 frames of LAME's encoder and 529 of the decoder, the convention common decoders follow
//   when no tag says otherwise. They are skipped, so that a loop begins on its first beat. With
//   a tag, mpg123 trims delay and padding itself.
// - A frame count the decoder cannot vouch for is no length: an MP3's estimate, libsndfile's
//   "unknown" (the largest count) for a cut Ogg or Opus file, a FLAC header that claims frames
//   the file does not hold. Such a sound is as long as decoding it gives.
// UI thread only; nothing here trusts a header with memory.
#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct mpg123_handle_struct;

namespace nubo {

class SoundFile {
public:
    // The frames skipped at the start of an MP3 without a gapless tag.
    static constexpr int64_t kCodersDelay = 576 + 529;

    SoundFile() = default;
    ~SoundFile() { close(); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    bool Open(const std::string& path);             // false: no sound libsndfile reads
    bool Open(const uint8_t* bytes, size_t size);   // a file held in memory, valid while open
    const SF_INFO& Info() const { return info_; }
    // Frames the sound is known to hold (after a skipped delay); -1 when only decoding tells.
    int64_t Vouched() const { return vouched_; }
    // Frames its header claims (after a skipped delay); -1 when it claims none. Holding fewer
    // marks a damaged file.
    int64_t Claimed() const { return claimed_; }
    // The coder may have padded the end with silence no tag accounts for (an MP3).
    bool PaddedEnd() const { return padded_; }
    // The next frames, interleaved float at the file's own rate and channels; fewer at the end.
    int64_t Read(float* out, int64_t frames);
    // Frames from the first to the end, at most limit: the vouched count, or counted by decoding
    // (which reads the sound through: call it on a file opened for that alone).
    int64_t Frames(int64_t limit);

    // libsndfile's reader of a byte span.
    struct Span {
        const uint8_t* bytes = nullptr;
        sf_count_t size = 0, pos = 0;
    };

private:
    bool setUp();
    bool reopen();
    bool openMpeg();           // the same bytes through mpg123; skips an untagged delay
    void close();
    bool lastFrameReadable();  // a seek to the claimed last frame finds it

    std::string path_;
    Span memory_;
    bool inMemory_ = false;
    SNDFILE* file_ = nullptr;
    mpg123_handle_struct* mpeg_ = nullptr;
    SF_INFO info_{};
    int64_t vouched_ = -1, claimed_ = -1;
    bool padded_ = false;
    bool readAny_ = false;
};

}  // namespace nubo
