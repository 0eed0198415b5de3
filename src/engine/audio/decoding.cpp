/*
 * Opens a sound from a path or a byte span through libsndfile, then decides from its container
 * type how far its frame count can be believed. For MP3 it hands the same bytes to mpg123 instead.
 * setUp fills claimed_ and vouched_ for each format. reopen rebuilds the libsndfile reader from
 * the start, and FLAC needs this again after its check seeks. Read pulls float frames from
 * whichever handle is open. Frames returns the vouched count only while nothing has been read, and
 * otherwise decodes to count.
 */
#include "engine/audio/decoding.h"
#include "platform/files.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace nubo {

namespace {

using Span = SoundFile::Span;
Span& span(void* u) { return *static_cast<Span*>(u); }
sf_count_t spanLength(void* u) { return span(u).size; }
// The position is clamped to [0, size], so with size 100 a SEEK_END of +10 lands at 100 and a
// SEEK_CUR of -5 from pos 2 lands at 0.
sf_count_t spanSeek(sf_count_t offset, int whence, void* u) {
    Span& m = span(u);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.pos : m.size;
    m.pos = std::clamp<sf_count_t>(base + offset, 0, m.size);
    return m.pos;
}
sf_count_t spanRead(void* ptr, sf_count_t count, void* u) {
    Span& m = span(u);
    // A read at or past the end copies nothing; at pos 90 of 100, a count of 64 copies 10 bytes.
    sf_count_t n = std::clamp<sf_count_t>(m.size - m.pos, 0, count);
    std::memcpy(ptr, m.bytes + m.pos, size_t(n));
    m.pos += n;
    return n;
}
// The span is read-only, so every write reports 0 bytes.
sf_count_t spanWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t spanTell(void* u) { return span(u).pos; }

// Zero and SF_COUNT_MAX are both rejected, since the latter is how libsndfile says the count is
// unknown.
bool known(sf_count_t frames) { return frames > 0 && frames < SF_COUNT_MAX; }

}  // namespace

bool SoundFile::Open(const std::string& path) {
    close();
    path_ = path;
    inMemory_ = false;
    return setUp();
}

bool SoundFile::Open(const uint8_t* bytes, size_t size) {
    close();
    path_.clear();
    memory_ = {bytes, sf_count_t(size), 0};
    inMemory_ = true;
    return setUp();
}

void SoundFile::close() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (mpeg_) {
        mpg123_close(mpeg_);
        mpg123_delete(mpeg_);
    }
    mpeg_ = nullptr;
}

bool SoundFile::reopen() {
    close();
    info_ = SF_INFO{};
    readAny_ = false;
    if (inMemory_) {
        memory_.pos = 0;
        // The table is static so it outlives this call; the per-file state travels separately as
        // the user pointer &memory_.
        static SF_VIRTUAL_IO io{spanLength, spanSeek, spanRead, spanWrite, spanTell};
        file_ = sf_open_virtual(&io, SFM_READ, &info_, &memory_);
    } else {
        int fd = OpenRegularFile(path_);  // a FIFO or a device would block the open
        file_ = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info_, SF_TRUE);
    }
    return file_ != nullptr;
}

bool SoundFile::setUp() {
    // Reset on every open so that no count from a previously opened file survives.
    vouched_ = claimed_ = -1;
    padded_ = false;
    if (!reopen()) return false;
    const int major = info_.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_MPEG) {
        // An estimate from the bit rate, or a tag's count that a cut file outgrew: decoding tells.
        padded_ = true;
        return openMpeg();
    } else if (major == SF_FORMAT_OGG) {
        // From the last page's position: unknown when the file was cut within its pages.
        if (known(info_.frames)) claimed_ = vouched_ = info_.frames;
    } else if (major == SF_FORMAT_FLAC) {
        if (known(info_.frames)) claimed_ = info_.frames;
        // A claim becomes vouched only if seeking to its last frame and reading it succeeds. A
        // header claiming 1000 frames in a file holding 800 stays unvouched.
        if (claimed_ > 0 && lastFrameReadable()) vouched_ = claimed_;
        if (!reopen()) return false;  // the check moved the reader
    } else if (info_.frames >= 0 && info_.frames < SF_COUNT_MAX) {
        claimed_ = vouched_ = info_.frames;  // PCM: libsndfile keeps the count within the file's data
    }
    return true;
}

bool SoundFile::lastFrameReadable() {
    // Sized at least 1 so the one-frame read has room even when the channel count is 0.
    std::vector<float> one(size_t(std::max(info_.channels, 1)));
    return sf_seek(file_, claimed_ - 1, SEEK_SET) == claimed_ - 1 && sf_readf_float(file_, one.data(), 1) == 1;
}

namespace {

// mpg123 reading from a byte span.
mpg123_ssize_t spanReadMpeg(void* u, void* to, size_t count) {
    return mpg123_ssize_t(spanRead(to, sf_count_t(count), u));
}
off_t spanSeekMpeg(void* u, off_t offset, int whence) { return off_t(spanSeek(sf_count_t(offset), whence, u)); }

}  // namespace

bool SoundFile::openMpeg() {
    // Kept because info_ is cleared below, once mpg123 reports the stream's format.
    const int format = info_.format;
    close();
    // Function-local static: mpg123_init runs once per process, and a failure is remembered for
    // every later open.
    static const bool ready = mpg123_init() == MPG123_OK;
    int err = 0;
    mpeg_ = ready ? mpg123_new(nullptr, &err) : nullptr;
    if (!mpeg_) return false;
    mpg123_param(mpeg_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Float frames at the stream's own rate and channels.
    mpg123_format_none(mpeg_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    // Only 32-bit float, mono or stereo, is allowed, at each rate mpg123 lists, so the output
    // keeps the stream's own rate.
    for (size_t i = 0; i < count; ++i) mpg123_format(mpeg_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    bool opened;
    if (inMemory_) {
        memory_.pos = 0;
        opened = mpg123_replace_reader_handle(mpeg_, spanReadMpeg, spanSeekMpeg, nullptr) == MPG123_OK &&
                 mpg123_open_handle(mpeg_, &memory_) == MPG123_OK;
    } else {
        opened = mpg123_open(mpeg_, path_.c_str()) == MPG123_OK;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // Any other outcome frees the handle through close, leaving neither reader open.
    if (!opened || mpg123_getformat(mpeg_, &rate, &channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2) {
        close();
        return false;
    }
    info_ = SF_INFO{};
    info_.format = format;
    info_.samplerate = int(rate);
    info_.channels = channels;
    // -1 here leaves vouched_ at -1, so Frames counts an MP3 by decoding it.
    info_.frames = -1;
    // Without a LAME tag (the encoder's delay unknown) the coders' delay is in the sound.
    long delay = -1;
    double unused = 0;
    mpg123_getstate(mpeg_, MPG123_ENC_DELAY, &delay, &unused);
    mpg123_frameinfo frame{};
    // Layer III only: kCodersDelay (1105) frames are dropped in 256-frame reads (256 four times,
    // then 81). A stream shorter than that just stops early.
    if (delay < 0 && mpg123_info(mpeg_, &frame) == MPG123_OK && frame.layer == 3) {
        std::vector<float> drop(size_t(channels) * 256);
        for (int64_t left = kCodersDelay; left > 0;) {
            int64_t got = Read(drop.data(), std::min<int64_t>(left, 256));
            if (got <= 0) break;
            left -= got;
        }
        // The skip is not counted as a caller's read.
        readAny_ = false;
    }
    return true;
}

int64_t SoundFile::Read(float* out, int64_t frames) {
    if (frames <= 0) return 0;
    readAny_ = true;
    if (mpeg_) {
        const size_t frameBytes = sizeof(float) * size_t(info_.channels);
        size_t done = 0;
        // The end, an error, or a change of format within the stream (another rate or channel
        // count) ends the sound with what was decoded before it.
        if (mpg123_read(mpeg_, out, size_t(frames) * frameBytes, &done) != MPG123_OK) close();
        // Integer division drops any incomplete trailing frame.
        return int64_t(done / frameBytes);
    }
    if (!file_) return 0;
    sf_count_t got = sf_readf_float(file_, out, frames);
    // libsndfile's error results are returned as 0 frames.
    return got > 0 ? got : 0;
}

int64_t SoundFile::Frames(int64_t limit) {
    // After any Read, counting continues from the reader's current position, so frames already
    // read are not included.
    if (vouched_ >= 0 && !readAny_) return std::min(vouched_, limit);
    if ((!file_ && !mpeg_) || info_.channels < 1) return 0;
    std::vector<float> block(size_t(info_.channels) * 4096);
    int64_t n = 0;
    while (n < limit) {
        // Reads go in 4096-frame blocks; a limit of 10000 reads 4096, 4096, then 1808.
        int64_t got = Read(block.data(), std::min<int64_t>(4096, limit - n));
        if (got <= 0) break;
        n += got;
    }
    return n;
}

}  // namespace nubo
