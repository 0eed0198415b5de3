#pragma once
// Files and folders. Directory values keep their trailing "/"; a "\" inside names read from
// stored files means the directory separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nubo {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = size_t(1) << 31);
bool ReadTextFile(const std::string& path, std::string& out);

// A file the user cares about, written beside its target and put in place only when complete:
// Open makes the temporary, the content goes through Fd(), Commit flushes it, renames it over the
// target and flushes the folder. A failure at any step, Discard or destruction leaves the previous
// file byte-identical and no temporary behind. A replaced file keeps its permissions. Every
// writer of user data goes through it.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& target);
    int Fd() const { return fd_; }
    bool Commit();
    void Discard();

private:
    int fd_ = -1;
    std::string target_, temp_;
};

// The whole content at once, through AtomicFile.
bool WriteFileAtomically(const std::string& target, const void* data, size_t size);
inline bool WriteFileAtomically(const std::string& target, const std::string& text) {
    return WriteFileAtomically(target, text.data(), text.size());
}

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
// The user's config folder (the old "Windows directory"): $NUBO_CONFIG_DIR, else
// $XDG_CONFIG_HOME/nubo/, else ~/.config/nubo/. Created on demand; ends with "/".
std::string ConfigDir();

// Free space in MB on the file system holding path; -1 when unknown.
int64_t FreeMegabytes(const std::string& path);

}  // namespace nubo
