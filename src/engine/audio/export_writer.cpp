#include "engine/audio/export_writer.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/pcm.h"
#include "engine/audio/wave_entry.h"

namespace nubo {

namespace {

constexpr int kRate = 44100;
constexpr int kOpusRate = 48000;  // Opus knows no 44.1 kHz

int sndfileFormat(ExportFormat f) {
    switch (f) {
        case ExportFormat::Wav24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        case ExportFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case ExportFormat::Vorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case ExportFormat::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        case ExportFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        default: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
}

}  // namespace

// The rate converter in front of an Opus file, and its output block.
struct ExportWriter::Opus {
    soxr_t soxr = nullptr;
    std::vector<float> out;
    ~Opus() {
        if (soxr) soxr_delete(soxr);
    }
};

ExportWriter::ExportWriter() = default;
ExportWriter::~ExportWriter() { Discard(); }

bool ExportWriter::Open(const std::string& target, int64_t frames, FileAccess access, const ExportOptions& options) {
    Discard();
    written_ = 0;
    failed_ = false;
    measured_ = Loudness{};
    gain_ = float(std::pow(10.0, options.gainDb / 20.0));
    meter_.Start(kRate);
    format_ = options.formatFromName ? ExportFormatOf(target) : options.format;
    if (format_ == ExportFormat::Wav16 && options.wave24) format_ = ExportFormat::Wav24;
    if (options.measureOnly) {
        measuring_ = true;
        return true;
    }
    if (!out_.Open(target, access)) return false;
    if (out_.Streaming()) {
        format_ = ExportFormat::Wav16;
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
    info.samplerate = format_ == ExportFormat::Opus ? kOpusRate : kRate;
    info.channels = 2;
    info.format = sndfileFormat(format_);
    // libsndfile writes through the temporary's descriptor and leaves it open for the commit.
    SNDFILE* f = sf_open_fd(out_.Fd(), SFM_WRITE, &info, 0);
    if (!f) {
        out_.Discard();
        return false;
    }
    file_ = f;
    if (ExportIsLossy(format_)) {
        // libsndfile's level runs the other way: 0 is the best quality.
        double level = 1.0 - std::clamp(options.quality, 0.0, 1.0);
        sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    // The tags go in before the first frame: Ogg and FLAC write them at the start. A wave keeps
    // its plain 44-byte header, byte for byte what the stream and earlier exports hold (players
    // and scripts that skip 44 bytes rely on it; few read a wave's INFO list anyway).
    if (format_ != ExportFormat::Wav16 && format_ != ExportFormat::Wav24) {
        if (!options.title.empty()) sf_set_string(f, SF_STR_TITLE, options.title.c_str());
        if (!options.artist.empty()) sf_set_string(f, SF_STR_ARTIST, options.artist.c_str());
    }
    if (format_ == ExportFormat::Opus) {
        opus_ = std::make_unique<Opus>();
        soxr_error_t err = nullptr;
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        opus_->soxr = soxr_create(kRate, kOpusRate, 2, &err, &io, &q, nullptr);
        if (err || !opus_->soxr) {
            Discard();
            return false;
        }
    }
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
    if (measuring_) {
        written_ += count;
        return true;
    }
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

bool ExportWriter::writeOpus(const float* lr, int64_t count, bool last) {
    // Each call drains what the converter made of this input (all of it, at the end).
    const size_t room = size_t(count) * kOpusRate / kRate + 256;
    opus_->out.resize(room * 2);
    size_t used = 0;
    do {
        size_t made = 0;
        soxr_error_t err = soxr_process(opus_->soxr, lr, size_t(count), &used, opus_->out.data(), room, &made);
        if (err) return false;
        if (made > 0 && sf_writef_float(file_, opus_->out.data(), sf_count_t(made)) != sf_count_t(made)) return false;
        lr = lr ? lr + 2 * used : nullptr;
        count -= int64_t(used);
        if (made == 0 && count == 0) break;
    } while (count > 0 || last);
    return true;
}

bool ExportWriter::WriteFloat(const float* lr, int64_t count) {
    if (!IsOpen() || failed_) return false;
    if (count <= 0) return true;
    if (gain_ != 1.0f) {
        scaled_.resize(size_t(count) * 2);
        for (size_t i = 0; i < scaled_.size(); ++i) scaled_[i] = lr[i] * gain_;
        lr = scaled_.data();
    }
    meter_.Add(lr, count);
    switch (format_) {
        case ExportFormat::Wav16:
        case ExportFormat::Flac:
            pcm16_.resize(size_t(count) * 2);
            ToPcm16(lr, pcm16_.data(), pcm16_.size());
            return Write(pcm16_.data(), count);
        default:
            break;
    }
    if (measuring_) {
        written_ += count;
        return true;
    }
    if (AtomicFile::InjectedFailure("write")) {
        failed_ = true;
        return false;
    }
    bool ok = true;
    if (format_ == ExportFormat::Wav24) {
        // Rounded to 24 bits here, clamped, so the file does not depend on libsndfile's rounding.
        pcm24_.resize(size_t(count) * 2);
        for (size_t i = 0; i < pcm24_.size(); ++i) {
            double v = std::nearbyint(double(lr[i]) * 8388608.0);
            v = std::clamp(v, -8388608.0, 8388607.0);
            pcm24_[i] = int32_t(v) * 256;
        }
        ok = sf_writef_int(file_, pcm24_.data(), count) == count;
    } else if (format_ == ExportFormat::Opus) {
        ok = writeOpus(lr, count, false);
    } else {
        ok = sf_writef_float(file_, lr, count) == count;
    }
    if (!ok) {
        failed_ = true;
        return false;
    }
    written_ += count;
    return true;
}

bool ExportWriter::Commit() {
    if (measuring_) {
        measured_ = meter_.Result();
        measuring_ = false;
        return !failed_;
    }
    if (out_.Streaming()) {
        // The header promised this many frames: a shorter render ends in silence.
        while (!failed_ && written_ < announced_)
            if (!writeStream(nullptr, std::min<int64_t>(announced_ - written_, 4096))) failed_ = true;
        bool ok = !failed_;
        if (ok) measured_ = meter_.Result();
        return out_.Commit() && ok;
    }
    if (!file_) return false;
    bool ok = !failed_;
    if (ok && opus_) ok = writeOpus(nullptr, 0, true);  // the converter's last frames
    ok = sf_close(file_) == 0 && ok;  // writes the final header
    file_ = nullptr;
    opus_.reset();
    if (!ok) {
        out_.Discard();
        return false;
    }
    if (!out_.Commit()) return false;
    measured_ = meter_.Result();
    return true;
}

void ExportWriter::Discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    opus_.reset();
    measuring_ = false;
    out_.Discard();
}

}  // namespace nubo
