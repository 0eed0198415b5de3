#include "engine/audio/export_writer.h"

#include <sndfile.h>

#include <algorithm>

#include "engine/audio/wave_entry.h"

namespace nubo {

bool ExportWriter::Open(const std::string& target, int64_t frames, FileAccess access) {
    Discard();
    if (!out_.Open(target, access)) return false;
    written_ = 0;
    failed_ = false;
    if (out_.Streaming()) {
        // A RIFF size field holds 32 bits: a longer stream could not say its length.
        announced_ = std::clamp<int64_t>(frames, 0, (int64_t(UINT32_MAX) - 36) / 4);
        std::vector<uint8_t> header = WaveHeader(announced_ * 4);
        if (!AtomicFile::WriteAll(out_.Fd(), header.data(), header.size())) {
            out_.Discard();
            return false;
        }
        return true;
    }
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // libsndfile writes through the temporary's descriptor and leaves it open for the commit.
    SNDFILE* f = sf_open_fd(out_.Fd(), SFM_WRITE, &info, 0);
    if (!f) {
        out_.Discard();
        return false;
    }
    file_ = f;
    return true;
}

bool ExportWriter::writeStream(const int16_t* frames, int64_t count) {
    count = std::min(count, announced_ - written_);
    if (count <= 0) return true;
    bytes_.resize(size_t(count) * 4);
    for (size_t i = 0; i < size_t(count) * 2; ++i) {
        const uint16_t v = uint16_t(frames ? frames[i] : 0);
        bytes_[2 * i] = uint8_t(v & 0xff);
        bytes_[2 * i + 1] = uint8_t(v >> 8);
    }
    if (!AtomicFile::WriteAll(out_.Fd(), bytes_.data(), bytes_.size())) return false;
    written_ += count;
    return true;
}

bool ExportWriter::Write(const int16_t* frames, int64_t count) {
    if (!IsOpen() || failed_) return false;
    if (count <= 0) return true;
    if (out_.Streaming()) {
        if (!writeStream(frames, count)) failed_ = true;
        return !failed_;
    }
    if (AtomicFile::InjectedFailure("write")) {
        failed_ = true;
        return false;
    }
    sf_count_t n = sf_writef_short(file_, frames, count);
    if (n != count) failed_ = true;
    written_ += n;
    return !failed_;
}

bool ExportWriter::Commit() {
    if (out_.Streaming()) {
        // The header promised this many frames: a shorter render ends in silence.
        while (!failed_ && written_ < announced_)
            if (!writeStream(nullptr, std::min<int64_t>(announced_ - written_, 4096))) failed_ = true;
        bool ok = !failed_;
        return out_.Commit() && ok;
    }
    if (!file_) return false;
    bool ok = !failed_;
    ok = sf_close(file_) == 0 && ok;  // writes the final header
    file_ = nullptr;
    if (!ok) {
        out_.Discard();
        return false;
    }
    return out_.Commit();
}

void ExportWriter::Discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    out_.Discard();
}

}  // namespace nubo
