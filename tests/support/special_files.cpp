/*
 * Makes special filesystem entries for tests (a device node, a FIFO and a bound Unix socket) and
 * reports the kind of entry at a path. FifoReader opens its FIFO in the constructor and hands the
 * descriptor to a thread that collects everything written. Wait joins that thread before returning
 * what was collected.
 */
#include "support/special_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace nubo::test {

bool MakeNullDevice(const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool MakeSocket(const std::string& path) {
    sockaddr_un a{};
    // sun_path must hold the path and its terminating NUL, so a path of exactly sizeof sun_path
    // bytes is refused too.
    if (path.size() >= sizeof a.sun_path) return false;
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0) return false;
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    // Binding creates the socket node at path, and the node stays on disk after the descriptor is
    // closed.
    bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

mode_t KindOf(const std::string& path) {
    struct stat st{};
    // Masking with S_IFMT keeps only the kind bits, so permissions never change the answer; 0 also
    // covers any lstat failure.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

FifoReader::FifoReader(const std::string& path) {
    // O_NONBLOCK lets this open return without a writer, and the FIFO therefore has its reader
    // before the thread starts; a failed open gives -1 and the thread ends at once with nothing
    // read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    thread_ = std::thread([this, fd] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char buf[65536];
        while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            // The 50 ms timeout makes the loop recheck the deadline even when no data comes.
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                got_.append(buf, size_t(n));
            } else if (n == 0) {
                if (!got_.empty()) break;  // the writer wrote and closed its end
                ::poll(nullptr, 0, 10);    // no writer yet
            }
        }
        if (fd >= 0) ::close(fd);
    });
}

FifoReader::~FifoReader() {
    // Joining here means an unused reader holds its destructor for up to the 30 s deadline.
    if (thread_.joinable()) thread_.join();
}

std::string FifoReader::Wait() {
    if (thread_.joinable()) thread_.join();
    // got_ is written only by the thread, and the join above finishes that writing before this
    // read.
    return got_;
}

}  // namespace nubo::test
