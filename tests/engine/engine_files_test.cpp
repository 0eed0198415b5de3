// The engine's own files and the files it reads: working files private to the user, messages that
// name files, and readers that open nothing but regular files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/engine.h"
#include "engine/audio/wave_cache.h"
#include "engine/audio/wave_entry.h"
#include "platform/files.h"
#include "support/fakes.h"
#include "support/kill_harness.h"
#include "support/special_files.h"

namespace nubo {
namespace {

std::string MakeWave(const std::string& path, int64_t frames) {
    std::vector<uint8_t> w = WaveHeader(frames * 4);
    w.resize(w.size() + size_t(frames) * 4, 0x11);
    test::WriteFile(path, std::string(w.begin(), w.end()));
    return path;
}

int OpenDescriptors() {
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// The converted sounds the studios play (nbeng*.tmp) are the user's alone, whatever the umask.
TEST(EngineFiles, WorkingFilesAreWrittenForTheUserAlone) {
    std::string dir = test::MakeTempDir();
    Engine e(dir);
    const std::string source = MakeWave(dir + "loop.wav", 4410);
    const mode_t umaskBefore = ::umask(022);
    for (EngineFile f : {EngineFile::HyperSound, EngineFile::Metronome}) {
        const std::string temp = e.AGetString(f);
        ASSERT_TRUE(e.RWavToTemp(source, temp, 0, nullptr, 0, 0, 0)) << temp;
        struct stat st{};
        ASSERT_EQ(::stat(temp.c_str(), &st), 0) << temp;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << temp;
    }
    ::umask(umaskBefore);
    test::RemoveTree(dir);
}

// A sound that does not fit the decoding budget is named by its file, not the cache's key.
TEST(EngineFiles, ASoundNotPlayedIsNamedByItsFile) {
    std::string dir = test::MakeTempDir();
    const std::string path = MakeWave(dir + "big loop.wav", 44100);
    WaveCache cache(1000, 1000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.File(path, 1, 0), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path + " is not played"), std::string::npos) << said;
    EXPECT_EQ(said.find("file:"), std::string::npos) << said;
    test::RemoveTree(dir);
}

// Reading a wave's length opens only a regular file: a FIFO, a folder or a device answers 0 at
// once, and a file that is no sound costs no descriptor.
TEST(EngineFiles, LengthsAreReadFromRegularFilesOnly) {
    std::string dir = test::MakeTempDir();
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.wav"));
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.flac"));
    std::filesystem::create_directories(dir + "folder.wav");
    std::vector<std::string> odd = {dir + "pipe.wav", dir + "pipe.flac", dir + "folder.wav"};
    if (test::MakeNullDevice(dir + "null.wav")) odd.push_back(dir + "null.wav");
    for (const std::string& path : odd) {
        std::string problem = test::RunsToItsEnd(20, [&] {
            Engine e("");
            return e.AWaveDauer(path) == 0;
        });
        EXPECT_EQ(problem, "") << path;
    }
    Engine e("");
    test::WriteFile(dir + "notes.flac", "not a sound at all");
    EXPECT_EQ(e.AWaveDauer(MakeWave(dir + "one.wav", 44100)), 44100 * 4);
    const int before = OpenDescriptors();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(e.AWaveDauer(dir + "notes.flac"), 0);
        e.AWaveDauer(dir + "one.wav");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
