/*
 * Declares the owner of one memory mapping, move-only so that a single object unmaps it.
 */
#pragma once
// A file mapped into memory: read-only for archives, read-write for the cache archive.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nubo {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& o) noexcept { *this = static_cast<MappedFile&&>(o); }
    MappedFile& operator=(MappedFile&& o) noexcept;

    bool Open(const std::string& path, bool writable = false);
    void Close();
    // An empty file opens with no data, so open_ with size 0 also counts as open.
    bool IsOpen() const { return data_ != nullptr || (open_ && size_ == 0); }
    const uint8_t* Data() const { return data_; }
    // Null unless the file was opened writable, so a read-only mapping is never handed out for
    // writing.
    uint8_t* WritableData() const { return writable_ ? data_ : nullptr; }
    size_t Size() const { return size_; }
    const std::string& Path() const { return path_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool writable_ = false;
    bool open_ = false;
    std::string path_;
};

}  // namespace nubo
