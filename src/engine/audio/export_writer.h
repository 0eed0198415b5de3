#pragma once
// The wave file an export writes: 44.1 kHz 16-bit stereo through libsndfile, into an AtomicFile
// (platform/files.h) that stands under the target name only once complete. A failed or abandoned export leaves no file under the target name and no temporary.
#include <cstdint>
#include <string>

#include "platform/files.h"

typedef struct sf_private_tag SNDFILE;

namespace nubo {

class ExportWriter {
public:
    ExportWriter() = default;
    ~ExportWriter() { Discard(); }
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    bool Open(const std::string& target);
    bool IsOpen() const { return file_ != nullptr; }
    // False once any write failed (a full disk); later writes are dropped.
    bool Write(const int16_t* frames, int64_t count);
    int64_t Written() const { return written_; }
    bool Failed() const { return failed_; }
    bool Commit();   // true: the complete file stands under the target name
    void Discard();

private:
    SNDFILE* file_ = nullptr;
    AtomicFile out_;
    int64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace nubo
