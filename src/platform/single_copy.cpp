/*
 * Keeps one running copy per user through an exclusive flock on a lock file in the runtime folder.
 * Claim takes the lock and opens a non-blocking listening socket beside it. A later copy that
 * finds the lock held connects, writes a raise request, then returns false. RaiseRequested drains
 * pending connections, and the destructor removes both files.
 */
#include "platform/single_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace nubo {

SingleCopy::~SingleCopy() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        ::unlink(lockPath_.c_str());
        ::close(lockFd_);
    }
}

static bool fillAddress(sockaddr_un& addr, const std::string& path) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path plus its terminating NUL must fit in sun_path.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SingleCopy::Claim(const std::string& runtimeDir) {
    // Every setup failure returns true, so the program runs uncoordinated; runtimeDir must end
    // with a separator, as names are appended to it.
    if (runtimeDir.empty()) return true;  // no private folder: nothing to coordinate through
    socketPath_ = runtimeDir + "nubo.sock";
    lockPath_ = runtimeDir + "nubo.lock";
    lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return true;
    sockaddr_un addr{};
    if (!fillAddress(addr, socketPath_)) return true;
    // Any flock failure, a held lock above all, counts as another running copy.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // Another copy runs: ask it to come to the front.
        ::close(lockFd_);
        lockFd_ = -1;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                const char msg[] = "raise\n";
                (void)!::write(fd, msg, sizeof msg - 1);
            }
            ::close(fd);
        }
        return false;
    }
    ::unlink(socketPath_.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ >= 0 && (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
                           ::listen(listenFd_, 4) != 0)) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
    return true;
}

bool SingleCopy::RaiseRequested() {
    if (listenFd_ < 0) return false;
    bool asked = false;
    for (;;) {
        // The socket is non-blocking, so the loop ends once no connection waits.
        int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        // Only our own user can reach the socket (the folder is 0700); a connection is the nudge.
        asked = true;
        ::close(c);
    }
    return asked;
}

}  // namespace nubo
