// The one atomic writer: the old file or the complete new one, with the old file's permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace nubo
