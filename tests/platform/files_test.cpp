// Files: the one atomic writer (the old file or the complete new one, with the old file's
// permissions; streams written straight through), the one way to open a file for reading, and
// the private folder for temporary files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/mount.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/mapped_file.h"
#include "support/fakes.h"
#include "support/kill_harness.h"
#include "support/special_files.h"

namespace nubo {
namespace {

mode_t modeOf(const std::string& path) {
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
    std::string dir = test::MakeTempDir();
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644)}) {
        std::string path = dir + "song.mix";
        test::WriteFile(path, "old");
        ::chmod(path.c_str(), mode);
        ASSERT_TRUE(WriteFileAtomically(path, std::string("new")));
        std::string back;
        ReadTextFile(path, back);
        EXPECT_EQ(back, "new");
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
    }
    // Discarded or failed: the old file stays and no temporary is left beside it.
    {
        AtomicFile f;
        ASSERT_TRUE(f.Open(dir + "song.mix"));
    }
    EXPECT_FALSE(WriteFileAtomically(dir + "no/such/folder/song.mix", std::string("x")));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
    test::RemoveTree(dir);
}

// A hostile nubo-<uid> (a link to somebody's folder) is not followed, and the run still gets a
// private folder: undo, the clipboard and the single-copy check keep working.
TEST(PrivateRuntimeDir, AHostileFolderGivesWayToAFreshPrivateOne) {
    std::string dir = test::MakeTempDir();
    std::filesystem::create_directories(dir + "elsewhere");
    std::filesystem::create_directory_symlink(dir + "elsewhere", dir + "nubo-" + std::to_string(::getuid()));
    std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    std::string oldXdg = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    std::string got = PrivateRuntimeDir();
    EXPECT_EQ(got.rfind(dir + "nubo-" + std::to_string(::getuid()) + "-", 0), 0u) << got;
    struct stat st{};
    ASSERT_EQ(::lstat(got.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(PrivateRuntimeDir(), got);  // one folder for the whole run
    EXPECT_TRUE(std::filesystem::is_empty(dir + "elsewhere"));
    // At quit the fresh folder goes with everything in it.
    test::WriteFile(got + "seltemp", "clip");
    RemoveRuntimeFallback();
    EXPECT_FALSE(std::filesystem::exists(got));
    if (oldTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", oldTmp.c_str(), 1);
    if (!oldXdg.empty()) ::setenv("XDG_RUNTIME_DIR", oldXdg.c_str(), 1);
    test::RemoveTree(dir);
}

// A pid that no process has now: a child that has ended.
pid_t GonePid() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(StaleTemporaries, OnlyOurOwnOfGoneWritersGo) {
    std::string dir = test::MakeTempDir();
    std::string gone = std::to_string(GonePid()), alive = std::to_string(::getppid());
    struct Case { std::string name; bool old; bool removed; };
    const Case cases[] = {
        {".song.mix.tmp" + gone + "-123456", false, true},   // its writer was killed
        {".x.wav.tmp" + gone + "-9", true, true},
        {".song.mix.tmp" + alive + "-123456", true, false},  // a writer still at work
        {".x.wav.tmp1234567", true, true},                    // the older form, two minutes old
        {".x.wav.tmp1234568", false, false},                  // ... and one just made
        {".notes.txt.tmp1234567", true, false},               // the older form of a file not ours
        {".folders.tmp1234567", true, true},                 // the dialog folders file
        {"..mix.tmp1234567", true, false},
        {"song.mix.tmp" + gone + "-1", true, false},          // not hidden: not ours
        {".song.mix.tmpabc", true, false},
        {".song.mix.tmp", true, false},
        {".tmp" + gone + "-1", true, false},
        {"notes.txt", true, false},
        {".song.mix", true, false},
    };
    for (const Case& c : cases) {
        test::WriteFile(dir + c.name, "x");
        if (c.old) {
            struct utimbuf t{::time(nullptr) - 120, ::time(nullptr) - 120};
            ::utime((dir + c.name).c_str(), &t);
        }
    }
    std::filesystem::create_directory(dir + ".dir.tmp" + gone + "-1");  // a folder is never touched
    int expected = 0;
    for (const Case& c : cases) expected += c.removed;
    EXPECT_EQ(RemoveStaleTemporaries(dir), expected);
    for (const Case& c : cases) EXPECT_EQ(FileExists(dir + c.name), !c.removed) << c.name;
    EXPECT_TRUE(DirExists(dir + ".dir.tmp" + gone + "-1"));
    test::RemoveTree(dir);
}

// A step that fails (written short, not flushed, not renamed) reports it and leaves the previous
// file byte-identical, with no temporary beside it.
TEST(AtomicFile, AFailingStepKeepsThePreviousFile) {
    std::string dir = test::MakeTempDir();
    std::string path = dir + "song.mix";
    std::string before(5000, 'o');
    for (const char* step : {"write", "fsync", "rename"}) {
        for (int error : {EIO, ENOSPC}) {
            test::WriteFile(path, before);
            AtomicFile::FailStepForTest(step, error);
            EXPECT_FALSE(WriteFileAtomically(path, std::string(9000, 'n'))) << step;
            AtomicFile::FailStepForTest("", 0);
            std::string back;
            ReadTextFile(path, back);
            EXPECT_EQ(back, before) << step;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << step;
        }
    }
    test::RemoveTree(dir);
}

// A real full disk: a 64 kB tmpfs (where this user may mount one).
TEST(AtomicFile, AFullDiskKeepsThePreviousFile) {
    std::string dir = test::MakeTempDir();
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
        test::RemoveTree(dir);
        GTEST_SKIP() << "no tmpfs may be mounted here; the injected ENOSPC covers it";
    }
    std::string path = dir + "song.mix";
    std::string before(20000, 'o');
    ASSERT_TRUE(WriteFileAtomically(path, before));
    EXPECT_FALSE(WriteFileAtomically(path, std::string(100000, 'n')));
    std::string back;
    ReadTextFile(path, back);
    EXPECT_EQ(back, before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    ::umount(dir.c_str());
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo

// ---- Special files: FIFOs, devices, folders, sockets ----------------------------------------

namespace nubo {
namespace {


// No reader of this program opens a FIFO, a device, a folder or a socket: each says no at once,
// where a FIFO without a writer used to block the open for ever.
TEST(SpecialFiles, NoReaderOpensOrWaitsOnThem) {
    std::string dir = test::MakeTempDir();
    struct Kind { const char* what; std::string path; bool made; int error; };
    std::vector<Kind> kinds = {
        {"a FIFO", dir + "fifo", test::MakeFifo(dir + "fifo"), ENODEV},
        {"a folder", dir + "folder", ::mkdir((dir + "folder").c_str(), 0700) == 0, EISDIR},
        {"a socket", dir + "socket", test::MakeSocket(dir + "socket"), ENODEV},
        {"a character device", dir + "null", test::MakeNullDevice(dir + "null"), ENODEV},
    };
    for (const Kind& k : kinds) {
        if (!k.made) {
            std::printf("(%s cannot be made here; not checked)\n", k.what);
            continue;
        }
        std::string problem = test::RunsToItsEnd(20, [&] {
            std::vector<uint8_t> bytes;
            std::string text;
            MappedFile ro, rw;
            errno = 0;
            int fd = OpenRegularFile(k.path);
            const int error = errno;
            return fd < 0 && error == k.error && !ReadWholeFile(k.path, bytes) && !ReadTextFile(k.path, text) &&
                   !ro.Open(k.path) && !rw.Open(k.path, true) && !ReadBmp(k.path).valid();
        });
        EXPECT_EQ(problem, "") << k.what;
        EXPECT_FALSE(SpecialFileKind(k.path).empty()) << k.what;
    }
    EXPECT_EQ(SpecialFileKind(dir + "fifo"), "a FIFO (named pipe)");
    EXPECT_EQ(SpecialFileKind(dir + "folder"), "a folder");
    EXPECT_EQ(SpecialFileKind(dir + "missing"), "no such file");
    // A regular file opens, and its descriptor blocks again as usual.
    test::WriteFile(dir + "plain", "plain");
    struct stat st{};
    int fd = OpenRegularFile(dir + "plain", false, &st);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(st.st_size, 5);
    ::close(fd);
    EXPECT_EQ(SpecialFileKind(dir + "plain"), "");
    test::RemoveTree(dir);
}

// Streams are written straight through and stay what they are: a FIFO (read by another program),
// a character device, and "-" (standard output).
TEST(AtomicFile, StreamsAreWrittenStraightThroughAndStayWhatTheyAre) {
    std::string dir = test::MakeTempDir();
    const std::string content(300000, 'w');
    AtomicFile::SetReaderWait(20000);
    {  // a FIFO
        ASSERT_TRUE(test::MakeFifo(dir + "fifo"));
        test::FifoReader reader(dir + "fifo");
        EXPECT_TRUE(WriteFileAtomically(dir + "fifo", content));
        EXPECT_EQ(reader.Wait(), content);
        EXPECT_EQ(test::KindOf(dir + "fifo"), mode_t(S_IFIFO));
    }
    if (test::MakeNullDevice(dir + "null")) {  // a character device
        EXPECT_TRUE(WriteFileAtomically(dir + "null", content));
        EXPECT_EQ(test::KindOf(dir + "null"), mode_t(S_IFCHR));
    } else {
        std::printf("(no device node may be made here; the character device is not checked)\n");
    }
    {  // "-": standard output, here a file; nothing named "-" appears in the working folder
        std::string cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::fflush(stdout);
        int saved = ::dup(STDOUT_FILENO);
        int out = ::open((dir + "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        bool wrote = WriteFileAtomically("-", content);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(out);
        std::filesystem::current_path(cwd);
        EXPECT_TRUE(wrote);
        EXPECT_EQ(test::Contents(dir + "stdout"), content);
        EXPECT_FALSE(std::filesystem::exists(dir + "-"));
    }
    AtomicFile::SetReaderWait(0);
    EXPECT_TRUE(test::Temporaries(dir).empty());
    test::RemoveTree(dir);
}

// A folder or a socket is never replaced; a FIFO nobody reads cannot be written (the window does
// not wait for a reader) and stays a FIFO; a link to a file stays a link.
TEST(AtomicFile, RefusesWhatIsNoFileAndKeepsLinks) {
    std::string dir = test::MakeTempDir();
    ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0700), 0);
    ASSERT_TRUE(test::MakeSocket(dir + "socket"));
    ASSERT_TRUE(test::MakeFifo(dir + "fifo"));
    struct Case { const char* name; mode_t kind; int error; };
    const Case cases[] = {{"folder", S_IFDIR, EISDIR}, {"socket", S_IFSOCK, ENODEV}, {"fifo", S_IFIFO, ENXIO}};
    for (const Case& c : cases) {
        std::string problem = test::RunsToItsEnd(20, [&] {
            AtomicFile f;
            return !f.Open(dir + c.name) && errno == c.error;
        });
        EXPECT_EQ(problem, "") << c.name;
        EXPECT_FALSE(WriteFileAtomically(dir + c.name, std::string("x"))) << c.name;
        EXPECT_EQ(test::KindOf(dir + c.name), c.kind) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir + "folder"));
    test::WriteFile(dir + "real.mix", "old");
    std::filesystem::create_symlink(dir + "real.mix", dir + "link.mix");
    EXPECT_TRUE(WriteFileAtomically(dir + "link.mix", std::string("new")));
    EXPECT_EQ(test::KindOf(dir + "link.mix"), mode_t(S_IFLNK));
    EXPECT_EQ(test::Contents(dir + "real.mix"), "new");
    EXPECT_TRUE(test::Temporaries(dir).empty());
    test::RemoveTree(dir);
}

// A reader that closes its end (a player stopped, `| head`) makes the write fail; the program
// goes on.
TEST(AtomicFile, AClosedPipeIsAFailedWriteNotTheEnd) {
    std::string problem = test::RunsToItsEnd(20, [] {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        ::close(fds[0]);
        std::string data(100000, 'p');
        bool wrote = AtomicFile::WriteAll(fds[1], data.data(), data.size());
        const int error = errno;
        ::close(fds[1]);
        return !wrote && error == EPIPE;
    });
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace nubo
