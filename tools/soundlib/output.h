#pragma once
// What the generator writes: wave files, archives of wave entries, the library file, the
// hyper-generator sound list. Every file is written beside its target and renamed into place.
#include <cstdint>
#include <string>
#include <vector>

#include "recipe.h"

namespace soundlib {

std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& pcm);
void WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);

// An archive under construction: a short header, then wave entries on 16-byte boundaries.
class ArchiveWriter {
public:
    explicit ArchiveWriter(std::string path);
    ~ArchiveWriter();
    int64_t Add(const std::vector<int16_t>& pcm, int64_t& byteLength);  // returns the entry's offset
    void Finish();

private:
    std::string path_, temp_;
    FILE* f_ = nullptr;
    int64_t size_ = 0;
};

struct Record {
    int number, source;
    std::string info;
    int64_t offset, byteLength;
    std::string name, name2;
    int bars, group;
};

// The library file "l_demo20.inf": header with the extra archive paths, then the records.
std::string LibraryFile(const std::vector<Record>& records, const std::vector<std::string>& extraArchives);

}  // namespace soundlib
