#include "engine/audio/export_writer.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace nubo {

bool ExportWriter::Open(const std::string& target) {
    Discard();
    namespace fs = std::filesystem;
    fs::path t(target);
    if (t.filename().empty()) return false;
    fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    // Built step by step: GCC 12 at -O3 warns falsely about "." + name.
    std::string name = ".";
    name += t.filename().string();
    name += ".tmpXXXXXX";
    std::string tmpl = (dir / name).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open_fd(fd, SFM_WRITE, &info, 0);
    if (!f) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    }
    file_ = f;
    fd_ = fd;
    target_ = target;
    temp_ = tmpl;
    written_ = 0;
    failed_ = false;
    return true;
}

bool ExportWriter::Write(const int16_t* frames, int64_t count) {
    if (!file_ || failed_) return false;
    if (count <= 0) return true;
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
    ok = ok && ::fsync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    std::string dir = std::filesystem::path(target_).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    temp_.clear();
    return true;
}

void ExportWriter::Discard() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace nubo
