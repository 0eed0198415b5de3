#include "engine/audio/export_writer.h"

#include <sndfile.h>

namespace nubo {

bool ExportWriter::Open(const std::string& target) {
    Discard();
    if (!out_.Open(target)) return false;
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
    written_ = 0;
    failed_ = false;
    return true;
}

bool ExportWriter::Write(const int16_t* frames, int64_t count) {
    if (!file_ || failed_) return false;
    if (count <= 0) return true;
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
