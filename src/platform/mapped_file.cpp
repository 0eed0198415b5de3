/*
 * Maps a whole file with mmap, shared so that writes through a writable mapping reach the file,
 * and unmaps it on Close, on destruction, and before a new Open or a move replaces it.
 */
#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/files.h"

namespace nubo {

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    if (this != &o) {
        Close();
        data_ = std::exchange(o.data_, nullptr);
        size_ = std::exchange(o.size_, 0);
        writable_ = std::exchange(o.writable_, false);
        open_ = std::exchange(o.open_, false);
        path_ = std::move(o.path_);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path, bool writable) {
    Close();
    struct stat st{};
    int fd = OpenRegularFile(path, writable, &st);
    if (fd < 0) return false;
    size_ = size_t(st.st_size);
    // An empty file is not mapped: data_ stays null and open_ alone marks it open.
    if (size_ > 0) {
        void* m = ::mmap(nullptr, size_, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED) {
            ::close(fd);
            size_ = 0;
            return false;
        }
        data_ = static_cast<uint8_t*>(m);
    }
    ::close(fd);
    writable_ = writable;
    open_ = true;
    path_ = path;
    return true;
}

void MappedFile::Close() {
    if (data_) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
    writable_ = false;
    path_.clear();
}

}  // namespace nubo
