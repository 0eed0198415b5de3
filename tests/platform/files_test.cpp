// Files: the one atomic writer (the old file or the complete new one, with the old file's
// permissions) and the private folder for temporary files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "support/fakes.h"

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
    if (oldTmp.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", oldTmp.c_str(), 1);
    if (!oldXdg.empty()) ::setenv("XDG_RUNTIME_DIR", oldXdg.c_str(), 1);
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
