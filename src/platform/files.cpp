#include "platform/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <random>
#include <utility>

namespace fs = std::filesystem;

namespace nubo {

int OpenRegularFile(const std::string& path, bool writable, struct stat* st) {
    struct stat before{};
    if (path.empty() || ::stat(path.c_str(), &before) != 0) return -1;
    if (!S_ISREG(before.st_mode)) {
        errno = S_ISDIR(before.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat now{};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(now.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    if (st) *st = now;
    return fd;
}

std::string SpecialFileKind(const std::string& path) {
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        int error = path.empty() ? ENOENT : errno;
        if (error == ENOENT || error == ENOTDIR) {
            struct stat link{};
            if (!path.empty() && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                return "a link to nothing";
            return "no such file";
        }
        return std::strerror(error);
    }
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

bool IsStreamTarget(const std::string& path) {
    if (path == "-") return true;
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// Large files go in pieces, each asked for on its own: a stop is heard between them, and the memory
// is touched as it fills rather than all at once before the first byte arrives.
constexpr size_t kPiece = size_t(8) << 20;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes,
                   const std::function<bool()>& keepGoing) {
    out.clear();
    struct stat st{};
    int fd = OpenRegularFile(path, false, &st);
    if (fd < 0) return false;
    if (size_t(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    out.reserve(size);
    size_t got = 0;
    bool stopped = false;
    while (got < size && !(stopped = keepGoing && !keepGoing())) {
        out.resize(std::min(size, got + kPiece));
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    out.resize(got);
    return !stopped;
}

bool ReadFileInPieces(const std::string& path, size_t maxBytes, const std::function<void(std::string_view)>& piece) {
    struct stat st{};
    int fd = OpenRegularFile(path, false, &st);
    if (fd < 0) return false;
    if (size_t(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    std::vector<char> buffer(size_t(64) << 10);
    size_t total = 0;
    while (total < maxBytes) {
        ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), maxBytes - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += size_t(n);
        piece(std::string_view(buffer.data(), size_t(n)));
    }
    ::close(fd);
    return true;
}

bool ReadTextFile(const std::string& path, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

namespace {

// Writer threads (live takes) ask too, while a test changes it.
std::mutex g_failMutex;
std::string g_failStep;
int g_failErrno = 0;
std::atomic<int> g_readerWaitMs{0};

bool failing(const char* step) {
    std::lock_guard<std::mutex> hold(g_failMutex);
    if (g_failStep != step) return false;
    errno = g_failErrno;
    return true;
}

// ".<name>.tmp<digits>" (older runs) or ".<name>.tmp<pid>-<digits>": the pid, 0 when absent; -1 when
// the name is not one of ours.
long tempWriter(const std::string& name) {
    size_t at = name.rfind(".tmp");
    if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2 || at + 4 == name.size()) return -1;
    std::string tail = name.substr(at + 4);
    size_t dash = tail.find('-');
    std::string pid = dash == std::string::npos ? "" : tail.substr(0, dash);
    std::string number = dash == std::string::npos ? tail : tail.substr(dash + 1);
    auto digits = [](const std::string& d) {
        return !d.empty() && d.size() <= 20 && d.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(number) || (dash != std::string::npos && (!digits(pid) || pid.size() > 9))) return -1;
    if (!pid.empty()) return std::stol(pid);
    // The older form names no writer: only names of files this program writes count.
    std::string target = name.substr(1, at - 1);
    auto endsWith = [&](const char* e) {
        size_t n = std::strlen(e);
        return target.size() > n && strcasecmp(target.c_str() + target.size() - n, e) == 0;
    };
    bool ours = endsWith(".mix") || endsWith(".wav") || endsWith(".inf") || endsWith(".bmp") || endsWith(".tmp") ||
                target == "folders" || target == "seltemp";
    return ours ? 0 : -1;
}

}  // namespace

bool AtomicFile::InjectedFailure(const char* step) { return failing(step); }

void AtomicFile::FailStepForTest(const std::string& step, int error) {
    std::lock_guard<std::mutex> hold(g_failMutex);
    g_failStep = step;
    g_failErrno = error;
}

void AtomicFile::SetReaderWait(int ms) { g_readerWaitMs.store(ms); }

namespace {

// One write with SIGPIPE held back on this thread: a reader that closed its end makes the write
// fail with EPIPE; the signal it raised is taken back unless one was pending already.
ssize_t writeQuietly(int fd, const void* p, size_t n) {
    sigset_t pipeOnly, old;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    ssize_t w = ::write(fd, p, n);
    const int error = errno;
    if (w < 0 && error == EPIPE && !wasPending) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return w;
}

}  // namespace

bool AtomicFile::WriteAll(int fd, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        if (failing("write")) return false;
        ssize_t w = writeQuietly(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// A FIFO opens for writing only once a reader has it open: until then the open fails with ENXIO
// and is tried again while the wait allows.
bool AtomicFile::openStream(const std::string& target) {
    if (target == "-") {
        fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    } else {
        const int waitMs = g_readerWaitMs.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
        for (;;) {
            fd_ = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ >= 0 || errno != ENXIO) break;
            if (waitMs >= 0 && std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        struct stat st{};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))) {
            ::close(fd_);  // it changed kind in between: nothing is written
            fd_ = -1;
            errno = ENODEV;
        }
        int flags = fd_ >= 0 ? ::fcntl(fd_, F_GETFL) : -1;
        if (fd_ >= 0 && (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0) return false;
    streaming_ = true;
    target_ = target;
    return true;
}

bool AtomicFile::Open(const std::string& target, FileAccess access) {
    Discard();
    if (IsStreamTarget(target)) return openStream(target);
    std::string real = target;
    struct stat there{};
    if (::stat(target.c_str(), &there) == 0) {
        if (!S_ISREG(there.st_mode)) {
            errno = S_ISDIR(there.st_mode) ? EISDIR : ENODEV;
            return false;
        }
        // A link to a file stays a link: the file behind it is the one replaced.
        struct stat link{};
        if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (char* resolved = ::realpath(target.c_str(), nullptr)) {
                real = resolved;
                std::free(resolved);
            }
        }
    }
    fs::path t(real);
    if (t.filename().empty()) return false;
    fs::path dir = t.parent_path().empty() ? fs::path(".") : t.parent_path();
    std::random_device rd;
    const mode_t mode = access == FileAccess::Private ? 0600 : 0644;
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        // The writer's pid in the name tells the next start whether the temporary is stale.
        // Built step by step: GCC 12 at -O3 warns falsely about "." + name.
        std::string name = ".";
        name += t.filename().string();
        name += ".tmp";
        name += std::to_string(::getpid());
        name += "-";
        name += std::to_string(rd());
        temp_ = (dir / name).string();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    // A file replaced keeps its permissions: a private 0600 file does not become readable to all.
    if (access == FileAccess::Private) ::fchmod(fd_, 0600);
    else if (S_ISREG(there.st_mode)) ::fchmod(fd_, there.st_mode & 07777);
    target_ = real;
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    if (streaming_) {
        // What was written has gone out already; a device or a pipe has nothing to flush.
        bool ok = ::close(fd_) == 0;
        fd_ = -1;
        streaming_ = false;
        return ok;
    }
    bool ok = !failing("fsync") && ::fsync(fd_) == 0;
    if (!closeAndRename(ok)) return false;
    fs::path dir = fs::path(target_).parent_path();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool AtomicFile::CommitUnflushed() {
    if (fd_ < 0) return false;
    return closeAndRename(true);
}

// Closes the temporary and renames it over the target; on any failure (or when `ok` is already
// false) the temporary goes and the target stays as it was.
bool AtomicFile::closeAndRename(bool ok) {
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = !failing("rename") && ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        Discard();
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    streaming_ = false;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool WriteFileAtomically(const std::string& target, const void* data, size_t size, FileAccess access,
                         const std::function<bool()>& keepGoing) {
    AtomicFile f;
    if (!f.Open(target, access)) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    do {
        size_t n = keepGoing ? std::min(kPiece, size - done) : size - done;
        if (!AtomicFile::WriteAll(f.Fd(), bytes + done, n)) return false;
        done += n;
    } while (done < size && (!keepGoing || keepGoing()));
    if (done < size) return false;  // stopped: the temporary goes with f
    return f.Commit();
}

std::vector<bool> WriteFilesAtomically(const std::vector<FileContent>& files, FileAccess access) {
    std::vector<bool> placed(files.size(), false);
    constexpr size_t kBatch = 128;  // temporaries open at a time: well below the descriptor limit
    for (size_t from = 0; from < files.size(); from += kBatch) {
        const size_t n = std::min(files.size() - from, kBatch);
        std::unique_ptr<AtomicFile[]> batch(new AtomicFile[n]);
        std::vector<std::pair<dev_t, int>> systems;  // each file system written to, by one of its files
        for (size_t k = 0; k < n; ++k) {
            const FileContent& f = files[from + k];
            struct stat st{};
            if (batch[k].Open(f.target, access) && AtomicFile::WriteAll(batch[k].Fd(), f.data, f.size) &&
                ::fstat(batch[k].Fd(), &st) == 0) {
                if (std::none_of(systems.begin(), systems.end(), [&](const auto& s) { return s.first == st.st_dev; }))
                    systems.push_back({st.st_dev, batch[k].Fd()});
            } else {
                batch[k].Discard();
            }
        }
        if (systems.empty()) continue;
        // syncfs writes out every file of the batch in one go; where it fails, each file alone.
        bool flushed = !failing("fsync");
        for (const auto& s : systems) flushed = flushed && ::syncfs(s.second) == 0;
        std::vector<std::string> folders;
        for (size_t k = 0; k < n; ++k) {
            if (batch[k].Fd() < 0) continue;
            placed[from + k] = flushed ? batch[k].CommitUnflushed() : batch[k].Commit();
            std::string dir = fs::path(files[from + k].target).parent_path().string();
            if (placed[from + k] && std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
        }
        for (const std::string& dir : folders) {
            int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
        }
    }
    return placed;
}

int RemoveStaleTemporaries(const std::string& dir) {
    if (dir.empty()) return 0;
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long pid = tempWriter(name);
        if (pid < 0) continue;
        struct stat st{};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        bool stale = pid > 0 ? pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH
                             : ::time(nullptr) - st.st_mtime > 60;
        if (stale && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string ToNativePath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return WithSlash(exe.parent_path().string());
}

// A folder we own, mode 0700, not a symlink: anything else in its place is refused.
static bool ownPrivateDir(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return false;
    return true;
}

static std::string g_freshRuntimeDir;  // made by mkdtemp for this run, or empty

std::string PrivateRuntimeDir() {
    if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && DirExists(x)) {
        std::string dir = WithSlash(x) + "nubo";
        if (ownPrivateDir(dir)) return dir + "/";
    }
    const char* t = std::getenv("TMPDIR");
    std::string tmp = t && *t && DirExists(t) ? WithSlash(t) : std::string("/tmp/");
    std::string dir = tmp + "nubo-" + std::to_string(::getuid());
    if (ownPrivateDir(dir)) return dir + "/";
    // Someone else's folder or a link stands there: undo, the clipboard and the single-copy check
    // still need one, so this run takes a fresh private folder of its own, and says so.
    std::string& fresh = g_freshRuntimeDir;
    if (fresh.empty()) {
        std::string tmpl = dir + "-XXXXXX";
        if (::mkdtemp(tmpl.data())) {
            fresh = tmpl + "/";
            std::fprintf(stderr, "nubo: %s is not a private folder of this user; using %s for this run\n",
                         dir.c_str(), fresh.c_str());
        }
    }
    return fresh;
}

void RemoveRuntimeFallback() {
    if (g_freshRuntimeDir.empty()) return;
    std::error_code ec;
    fs::remove_all(g_freshRuntimeDir, ec);
    g_freshRuntimeDir.clear();
}

std::string ConfigDir() {
    std::string dir;
    if (const char* n = std::getenv("NUBO_CONFIG_DIR"); n && *n) {
        dir = n;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        dir = WithSlash(x) + "nubo";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dir = WithSlash(h) + ".config/nubo";
    } else {
        return "";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    return WithSlash(dir);
}

bool MakeFolders(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(ToNativePath(dir), ec);
    if (!ec) return true;
    error = "cannot make the folder " + dir + ": " + ec.message();
    return false;
}

int64_t FreeMegabytes(const std::string& path) {
    struct statvfs s{};
    fs::path p(path);
    std::error_code ec;
    while (!p.empty() && !fs::exists(p, ec)) p = p.parent_path();
    if (p.empty()) p = ".";
    if (::statvfs(p.c_str(), &s) != 0) return -1;
    return int64_t(s.f_bavail) * int64_t(s.f_frsize) / (1024 * 1024);
}

}  // namespace nubo
