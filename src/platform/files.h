#pragma once
// Files and folders. Directory values keep their trailing "/"; a "\" inside names read from
// stored files means the directory separator.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nubo {

// keepGoing, when given, is asked between pieces of a large file: false stops the read (false).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = size_t(1) << 31,
                   const std::function<bool()>& keepGoing = {});
bool ReadTextFile(const std::string& path, std::string& out);

// Who may read a file the program writes: Shared files are created as the umask allows, and a
// replaced one keeps its permissions; Private ones (undo, clipboard, recovery, the records in the
// config folder) are always 0600.
enum class FileAccess { Shared, Private };

// A file the user cares about, written beside its target and put in place only when complete:
// Open makes the temporary (".<name>.tmp<pid>-<n>"), the content goes through Fd(), Commit flushes
// it, renames it over the target and flushes the folder. A failure at any step, Discard or
// destruction leaves the previous file byte-identical and no temporary behind. Every writer of
// user data goes through it.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& target, FileAccess access = FileAccess::Shared);
    int Fd() const { return fd_; }
    bool Commit();
    void Discard();

    // Tests make a step fail as a full disk or a broken device would: the named step ("write",
    // "fsync", "rename") reports errno `error` from then on; "" ends it.
    static void FailStepForTest(const std::string& step, int error);
    static bool InjectedFailure(const char* step);  // sets errno when it is
    // The write step as this class does it (through the hook above): every byte or false.
    static bool WriteAll(int fd, const void* data, size_t size);

private:
    int fd_ = -1;
    std::string target_, temp_;
};

// The whole content at once, through AtomicFile. keepGoing, when given, is asked between pieces of
// a large content: false abandons the file (the previous one stays) and returns false.
bool WriteFileAtomically(const std::string& target, const void* data, size_t size,
                         FileAccess access = FileAccess::Shared, const std::function<bool()>& keepGoing = {});
inline bool WriteFileAtomically(const std::string& target, const std::string& text,
                                FileAccess access = FileAccess::Shared) {
    return WriteFileAtomically(target, text.data(), text.size(), access);
}

// Removes the temporaries AtomicFile leaves when a writer is killed, in one folder (not below):
// only names of that form whose writing process is gone, or (an older form without a process)
// that are older than a minute. Returns how many went.
int RemoveStaleTemporaries(const std::string& dir);

bool FileExists(const std::string& path);   // a regular file
bool DirExists(const std::string& path);
bool RemoveFile(const std::string& path);   // true when it is gone afterwards
std::string WithSlash(std::string dir);     // appends "/" unless present
std::string ToNativePath(std::string path); // "\" -> "/"
std::string ExecutableDir();                // folder of the running program, with "/"

// The private per-user folder for temporary files (mode 0700): $XDG_RUNTIME_DIR/nubo/, else
// $TMPDIR (or /tmp)/nubo-<uid>/. When that is not ours (a link, another user's folder), a fresh
// private folder beside it for this run, with a line on stderr. Empty when none can be made.
std::string PrivateRuntimeDir();
// At quit: the fresh folder PrivateRuntimeDir made for this run goes, with everything in it.
void RemoveRuntimeFallback();
// The user's config folder (the old "Windows directory"): $NUBO_CONFIG_DIR, else
// $XDG_CONFIG_HOME/nubo/, else ~/.config/nubo/. Created on demand; ends with "/".
std::string ConfigDir();

// Free space in MB on the file system holding path; -1 when unknown.
int64_t FreeMegabytes(const std::string& path);

}  // namespace nubo
