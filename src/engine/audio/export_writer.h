#pragma once
// The wave file an export writes: 44.1 kHz 16-bit stereo through libsndfile, into an AtomicFile
// (platform/files.h) that stands under the target name only once complete. A failed or abandoned export leaves no file under the target name and no temporary.
// A stream target ("-", a FIFO, a character device) cannot be sought back in, so its header is
// written first for the length the writer is opened with, and exactly that many frames follow
// (the last ones silent when fewer came, any beyond dropped).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

typedef struct sf_private_tag SNDFILE;

namespace nubo {

class ExportWriter {
public:
    ExportWriter() = default;
    ~ExportWriter() { Discard(); }
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    // frames: the length the file will have (what a stream's header announces).
    bool Open(const std::string& target, int64_t frames, FileAccess access = FileAccess::Shared);
    bool IsOpen() const { return file_ != nullptr || out_.Streaming(); }
    // False once any write failed (a full disk); later writes are dropped.
    bool Write(const int16_t* frames, int64_t count);
    int64_t Written() const { return written_; }
    bool Failed() const { return failed_; }
    bool Commit();   // true: the complete file stands under the target name
    void Discard();

private:
    bool writeStream(const int16_t* frames, int64_t count);

    SNDFILE* file_ = nullptr;
    AtomicFile out_;
    int64_t written_ = 0;
    int64_t announced_ = 0;  // a stream's length in its header
    bool failed_ = false;
    std::vector<uint8_t> bytes_;  // a stream's frames, little-endian
};

}  // namespace nubo
