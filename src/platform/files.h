#pragma once
// Files and folders. Directory values keep their trailing "/"; a "\" inside names read from
// stored files means the directory separator.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nubo {

// The one way this program opens a file to read it (or, writable, to map it): only a regular file
// is opened at all, never a FIFO, a device or a folder, whose open could block or act; the open
// itself does not block (the path may change kind in between), and the descriptor is blocking
// again when it is returned. -1 otherwise (errno EISDIR for a folder, ENODEV for any other
// special file). st, when given, receives the file's status.
int OpenRegularFile(const std::string& path, bool writable = false, struct stat* st = nullptr);

// What stands at path when it is not a regular file (or a link to one), in words for messages:
// "a folder", "a FIFO (named pipe)", "a character device", "a block device", "a socket", "no such
// file", or why it cannot be looked at. "" for a regular file.
std::string SpecialFileKind(const std::string& path);

// A target written straight through rather than replaced: "-" (standard output), a FIFO or a
// character device (also behind a link).
bool IsStreamTarget(const std::string& path);

// keepGoing, when given, is asked between pieces of a large file: false stops the read (false).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = size_t(1) << 31,
                   const std::function<bool()>& keepGoing = {});
bool ReadTextFile(const std::string& path, std::string& out);
// A file read a piece at a time (each piece valid during the call), for readers that keep
// little of what they read; false when it is no regular file or longer than maxBytes.
bool ReadFileInPieces(const std::string& path, size_t maxBytes, const std::function<void(std::string_view)>& piece);

// Who may read a file the program writes: Shared files are created as the umask allows, and a
// replaced one keeps its permissions; Private ones (undo, clipboard, recovery, the records in the
// config folder) are always 0600.
enum class FileAccess { Shared, Private };

// A file the user cares about, written beside its target and put in place only when complete:
// Open makes the temporary (".<name>.tmp<pid>-<n>"), the content goes through Fd(), Commit flushes
// it, renames it over the target and flushes the folder. A failure at any step, Discard or
// destruction leaves the previous file byte-identical and no temporary behind. Every writer of
// user data goes through it.
// Only a regular file (or none yet) is replaced so; a link to one keeps its link, the file behind
// it is replaced. A stream target (IsStreamTarget: "-", a FIFO, a character device) is written
// straight through: Streaming() is true, nothing can be taken back, Commit only closes it. Any
// other target (a folder, a block device, a socket) is refused: Open fails with errno EISDIR or
// ENODEV and touches nothing.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& target, FileAccess access = FileAccess::Shared);
    int Fd() const { return fd_; }
    bool Streaming() const { return streaming_; }
    bool Commit();
    // Commit without its two flushes, for WriteFilesAtomically, which flushes many files at once.
    bool CommitUnflushed();
    void Discard();

    // How long Open waits for a program to open a FIFO for reading, in milliseconds; -1 waits as
    // long as it takes (the command line, like any tool writing into a FIFO). The window does not
    // wait: a FIFO nobody reads is a target that cannot be written.
    static void SetReaderWait(int ms);

    // Tests make a step fail as a full disk or a broken device would: the named step ("write",
    // "fsync", "rename") reports errno `error` from then on; "" ends it.
    static void FailStepForTest(const std::string& step, int error);
    static bool InjectedFailure(const char* step);  // sets errno when it is
    // The write step as this class does it (through the hook above): every byte or false. A
    // reader that went away (a closed pipe) is a failed write, never a signal that ends the program.
    static bool WriteAll(int fd, const void* data, size_t size);

private:
    bool openStream(const std::string& target);
    bool closeAndRename(bool ok);

    int fd_ = -1;
    bool streaming_ = false;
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

// Many files at once (the waves unpacked from a mix), each as safe as WriteFileAtomically makes
// it, with one flush of the file system for a batch of them instead of two disk round trips per
// file. The result tells for each file whether it is in place.
struct FileContent {
    std::string target;
    const void* data = nullptr;
    size_t size = 0;
};
std::vector<bool> WriteFilesAtomically(const std::vector<FileContent>& files,
                                       FileAccess access = FileAccess::Shared);

// Removes the temporaries AtomicFile leaves when a writer is killed, in one folder (not below):
// only names of that form whose writing process is gone, or (an older form without a process)
// that are older than a minute. Returns how many went.
int RemoveStaleTemporaries(const std::string& dir);

bool FileExists(const std::string& path);   // a regular file
bool DirExists(const std::string& path);
// The folder and any parents it lacks; false with the reason ("cannot make the folder ...") when not.
bool MakeFolders(const std::string& dir, std::string& error);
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
