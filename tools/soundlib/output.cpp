/*
 * Turns 16-bit PCM into wave-file bytes and writes each output through a ".part" file that is
 * renamed over the target once fully written and closed. ArchiveWriter appends wave entries behind
 * a 16-byte header, padding each to a 16-byte boundary and returning the offset and length that
 * main stores in Records. Finish must run to move the archive into place; otherwise the destructor
 * deletes the partial file. LibraryFile renders those records as CRLF text lines.
 */
#include "output.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "engine/audio/wave_entry.h"

namespace soundlib {

std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& pcm) {
    // The header gets the data size in bytes (two per sample); samples follow little-endian, so -2
    // (0xFFFE) becomes FE FF.
    std::vector<uint8_t> out = nubo::WaveHeader(int64_t(pcm.size()) * 2);
    size_t at = out.size();
    out.resize(at + pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        uint16_t v = uint16_t(pcm[i]);
        out[at + 2 * i] = uint8_t(v);
        out[at + 2 * i + 1] = uint8_t(v >> 8);
    }
    return out;
}

void WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + temp);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, so the file is closed either way.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw std::runtime_error("cannot write " + temp);
    // The rename happens only after the data is complete and closed.
    std::filesystem::rename(temp, path);
}

ArchiveWriter::ArchiveWriter(std::string path) : path_(std::move(path)), temp_(path_ + ".part") {
    f_ = std::fopen(temp_.c_str(), "wb");
    if (!f_) throw std::runtime_error("cannot write " + temp_);
    // Offset 0 names no entry, so the archive starts with a 16-byte header.
    const char header[16] = {'N', 'U', 'B', 'O', ' ', 'S', 'O', 'U', 'N', 'D', 'S', ' ', '1', '\r', '\n', 0};
    std::fwrite(header, 1, 16, f_);
    // size_ counts every byte written so far and is the next entry's offset.
    size_ = 16;
}

ArchiveWriter::~ArchiveWriter() {
    if (f_) {
        std::fclose(f_);
        // An archive never finished is discarded.
        std::remove(temp_.c_str());
    }
}

int64_t ArchiveWriter::Add(const std::vector<int16_t>& pcm, int64_t& byteLength) {
    std::vector<uint8_t> bytes = WaveBytes(pcm);
    int64_t offset = size_;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f_) != bytes.size()) throw std::runtime_error("cannot write " + temp_);
    size_ += int64_t(bytes.size());
    byteLength = int64_t(bytes.size());
    static const uint8_t zeros[16] = {};
    // Pads to the next multiple of 16: size 1016 leaves 8, so 8 zero bytes bring it to 1024.
    // byteLength excludes the padding.
    size_t pad = size_t((16 - size_ % 16) % 16);
    std::fwrite(zeros, 1, pad, f_);
    size_ += int64_t(pad);
    return offset;
}

void ArchiveWriter::Finish() {
    bool ok = std::fclose(f_) == 0;
    // Cleared first so the destructor neither closes the file again nor removes it.
    f_ = nullptr;
    if (!ok) throw std::runtime_error("cannot write " + temp_);
    std::filesystem::rename(temp_, path_);
}

std::string LibraryFile(const std::vector<Record>& records, const std::vector<std::string>& extra) {
    std::string out;
    // q writes a quoted line, n a number line, both ending in CRLF.
    auto q = [&](const std::string& s) { out += "\"" + s + "\"\r\n"; };
    auto n = [&](int64_t v) { out += std::to_string(v) + "\r\n"; };
    q("");  // sample directory: the program's own
    q("");  // mix path: the program's own
    out += "#TRUE#\r\n";  // quick help on for a new user
    q("Nubo sound library");
    q("140 BPM, 44.1 kHz stereo");
    q("");
    q("");
    // Always four extra-archive lines, with empty ones for missing entries.
    for (int i = 0; i < 4; ++i) q(i < int(extra.size()) ? extra[size_t(i)] : "");
    q("l_demo20");
    q("");
    q("[SAMPLES]");
    // Twelve lines per record; the last three are always "", 0 and "".
    for (const Record& r : records) {
        n(r.number);
        n(r.source);
        q(r.info);
        n(r.offset);
        n(r.byteLength);
        q(r.name);
        q(r.name2);
        n(r.bars);
        n(r.group);
        q("");
        n(0);
        q("");
    }
    return out;
}

}  // namespace soundlib
