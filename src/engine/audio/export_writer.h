#pragma once
// The file an export writes: 44.1 kHz stereo through libsndfile (16- or 24-bit wave, FLAC, Ogg
// Vorbis, MP3; Opus at 48 kHz, converted by libsoxr), into an AtomicFile (platform/files.h) that
// stands under the target name only once complete. A failed or abandoned export leaves no file
// under the target name and no temporary. What goes in through WriteFloat is measured for
// loudness (EBU R128) as written, the options' gain applied.
// A stream target ("-", a FIFO, a character device) cannot be sought back in, so it is always a
// 16-bit wave whose header is written first for the length the writer is opened with, and
// exactly that many frames follow (the last ones silent when fewer came, any beyond dropped).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/export_format.h"
#include "engine/audio/loudness.h"
#include "platform/files.h"

typedef struct sf_private_tag SNDFILE;

namespace nubo {

class ExportWriter {
public:
    ExportWriter();
    ~ExportWriter();
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    // frames: the length the file will have (what a stream's header announces).
    bool Open(const std::string& target, int64_t frames, FileAccess access = FileAccess::Shared,
              const ExportOptions& options = {});
    bool IsOpen() const { return file_ != nullptr || out_.Streaming() || measuring_; }
    // False once any write failed (a full disk); later writes are dropped. Write takes 16-bit
    // frames as they are; WriteFloat takes the mix's floats, applies the gain, measures them and
    // converts them for the format (16 bits exactly as ToPcm16 does).
    bool Write(const int16_t* frames, int64_t count);
    bool WriteFloat(const float* lr, int64_t count);
    int64_t Written() const { return written_; }
    bool Failed() const { return failed_; }
    ExportFormat Format() const { return format_; }
    bool Commit();   // true: the complete file stands under the target name
    void Discard();
    // The loudness of what WriteFloat was given since Open (valid after a successful Commit).
    Loudness Measured() const { return measured_; }

private:
    struct Opus;
    bool writeStream(const int16_t* frames, int64_t count);
    bool writeOpus(const float* lr, int64_t count, bool last);

    SNDFILE* file_ = nullptr;
    AtomicFile out_;
    ExportFormat format_ = ExportFormat::Wav16;
    bool measuring_ = false;  // a measure-only export: no file
    int64_t written_ = 0;
    int64_t announced_ = 0;  // a stream's length in its header
    bool failed_ = false;
    float gain_ = 1.0f;
    LoudnessMeter meter_;
    Loudness measured_;
    std::vector<uint8_t> bytes_;  // a stream's frames, little-endian
    std::vector<int16_t> pcm16_;
    std::vector<int32_t> pcm24_;
    std::vector<float> scaled_;
    std::unique_ptr<Opus> opus_;
};

}  // namespace nubo
