// Writers of user data killed with SIGKILL at random moments, or failing at a step: the target
// holds the old content or a complete new one, and the next start leaves no temporary behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <functional>

#include "arrangement/tracks.h"
#include "dispatch/hooks.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "library/library_file.h"
#include "mixfile/mix_commands.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "startup/render.h"
#include "support/fakes.h"
#include "support/kill_harness.h"

namespace nubo {
namespace {

constexpr int kRounds = 30;

// The longest of three runs of a write, in microseconds: the kills spread over a few writes.
long WriteMicros(const std::function<void()>& write) {
    long longest = 0;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        write();
        longest = std::max(longest, long(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - start).count()));
    }
    return longest;
}

// After the kills: the start's sweep of the folders this program writes to removes every temporary.
void ExpectTheNextStartLeavesNoTemporary(Program& p, const std::string& dir) {
    p.mix.LastSaveDir = p.mix.LastExportDir = dir;
    RemoveStaleTemporaryFiles(p);
    EXPECT_TRUE(test::Temporaries(dir).empty()) << test::Temporaries(dir).front();
}

TEST(Kill, ASaveOverAnExistingMixLeavesTheOldOrTheNewFile) {
    test::TestProgram t;
    Program& p = *t;
    p.library.Samples.Source[1] = kSourceMain;
    p.library.Samples.Bars[1] = 1;
    std::string path = t.dir + "song.mix";
    PlaceSample(p, 0, 0, 1);
    ASSERT_TRUE(WriteMix(p, path, false));
    const std::string before = test::Contents(path);
    for (int track = 0; track < 16; ++track)
        for (int bar = 0; bar < 900; ++bar) PlaceSample(p, track, bar * 128, 1);
    std::vector<uint8_t> encoded = EncodeMix(p, false);
    const std::string after(encoded.begin(), encoded.end());
    ASSERT_GT(after.size(), 100000u);
    const long us = WriteMicros([&] { WriteMix(p, t.dir + "timing.mix", false); });
    RemoveFile(t.dir + "timing.mix");
    int sawNew = 0;
    ASSERT_TRUE(test::KillAtRandomMoments(kRounds, 0, 3 * us, 11, [&](const std::function<void()>& wrote) {
                                              for (;;) {
                                                  WriteMix(p, path, false);
                                                  wrote();
                                              }
                                          },
                                          [&](int round) {
                                              std::string now = test::Contents(path);
                                              EXPECT_TRUE(now == before || now == after) << "round " << round;
                                              sawNew += now == after;
                                          }));
    EXPECT_GT(sawNew, 0);
    ExpectTheNextStartLeavesNoTemporary(p, t.dir);
}

TEST(Kill, TheLibraryFileIsTheOldOrTheNewOne) {
    test::TestProgram t;
    Program& p = *t;
    p.start.WindowsDir = t.dir;
    for (int n = 1; n < 2000; ++n) {
        p.library.Samples.Source[size_t(n)] = kSourceMain;
        p.library.Samples.Name[size_t(n)] = "Loop " + std::to_string(n);
        p.library.Samples.Bars[size_t(n)] = 4;
    }
    std::string path = t.dir + "l_demo20.inf";
    test::WriteFile(path, "an older library file");
    const std::string before = test::Contents(path);
    const std::string after = LibraryFileText(p);
    const long us = WriteMicros([&] { WriteLibraryFile(p, t.dir + "timing.inf"); });
    RemoveFile(t.dir + "timing.inf");
    int sawNew = 0;
    ASSERT_TRUE(test::KillAtRandomMoments(kRounds, 0, 3 * us, 12, [&](const std::function<void()>& wrote) {
                                              for (;;) {
                                                  WriteLibraryFile(p, path);
                                                  wrote();
                                              }
                                          },
                                          [&](int round) {
                                              std::string now = test::Contents(path);
                                              EXPECT_TRUE(now == before || now == after) << "round " << round;
                                              sawNew += now == after;
                                          }));
    EXPECT_GT(sawNew, 0);
    ExpectTheNextStartLeavesNoTemporary(p, t.dir);
}

struct Headless {
    HeadlessPlatform platform;
    Engine engine{""};
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    Program p{platform, engine, gfx, dialogs};
    Headless() {
        InstallHooks(p);
        SetUpFoldersForTools(p, std::string(NUBO_TREE_DIR) + "/nubo/nubo/");
        LoadLibraryForTools(p);
    }
};

TEST(Kill, AnExportOverAnEarlierOneLeavesTheOldOrTheCompleteNewFile) {
    std::string dir = test::MakeTempDir();
    std::string mix = dir + "four bars.mix", path = dir + "song.wav";
    std::string reference, error;
    auto since = [](std::chrono::steady_clock::time_point t) {
        return long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t).count());
    };
    long renderUs = 0;
    {
        Headless h;
        int sample = 0;
        for (int n = 1; n < kSampleSlots && !sample; ++n)
            if (h.p.library.Samples.Source[size_t(n)] != 0 && h.p.library.Samples.Bars[size_t(n)] == 1) sample = n;
        ASSERT_GT(sample, 0);
        for (int bar = 0; bar < 4; ++bar) PlaceSample(h.p, bar, bar * 128, sample);
        ASSERT_TRUE(WriteMix(h.p, mix, false));
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(RenderMix(h.p, mix, dir + "reference.wav", error)) << error;
        renderUs = since(start);
        reference = test::Contents(dir + "reference.wav");
        RemoveFile(dir + "reference.wav");
    }
    ASSERT_GT(reference.size(), 4u * 302400u);
    test::WriteFile(path, "an earlier export");
    const std::string before = test::Contents(path);
    // Each child starts from this loaded program and renders again and again; the kills land
    // anywhere in its first renders.
    Headless loaded;
    int sawNew = 0;
    ASSERT_TRUE(test::KillAtRandomMoments(kRounds, 0, renderUs * 2, 13,
                                          [&](const std::function<void()>& wrote) {
                                              std::string e;
                                              for (;;) {
                                                  RenderMix(loaded.p, mix, path, e);
                                                  wrote();
                                              }
                                          },
                                          [&](int round) {
                                              std::string now = test::Contents(path);
                                              EXPECT_TRUE(now == before || now == reference)
                                                  << "round " << round << ": " << now.size() << " bytes";
                                              sawNew += now == reference;
                                          }));
    EXPECT_GT(sawNew, 0);
    ExpectTheNextStartLeavesNoTemporary(loaded.p, dir);
    test::RemoveTree(dir);
}

// A write, flush or rename that fails (a full disk, a broken device) is reported by every writer,
// and the previous file stays byte-identical.
TEST(Fault, EveryWriterReportsAFailingStepAndKeepsThePreviousFile) {
    Headless h;
    std::string dir = test::MakeTempDir();
    int sample = 0;
    for (int n = 1; n < kSampleSlots && !sample; ++n)
        if (h.p.library.Samples.Source[size_t(n)] != 0 && h.p.library.Samples.Bars[size_t(n)] == 1) sample = n;
    ASSERT_GT(sample, 0);
    PlaceSample(h.p, 0, 0, sample);
    std::string mix = dir + "one bar.mix";
    ASSERT_TRUE(WriteMix(h.p, mix, false));
    struct Writer { const char* what; std::string path; std::function<bool()> write; };
    const Writer writers[] = {
        {"mix", dir + "song.mix", [&] { return WriteMix(h.p, dir + "song.mix", false); }},
        {"library", dir + "l_demo20.inf", [&] { return WriteLibraryFile(h.p, dir + "l_demo20.inf"); }},
        {"export", dir + "song.wav", [&] { std::string e; return RenderMix(h.p, mix, dir + "song.wav", e); }},
    };
    for (const Writer& w : writers)
        for (const char* step : {"write", "fsync", "rename"}) {
            test::WriteFile(w.path, std::string("the previous ") + w.what);
            AtomicFile::FailStepForTest(step, ENOSPC);
            bool wrote = w.write();
            AtomicFile::FailStepForTest("", 0);
            EXPECT_FALSE(wrote) << w.what << " " << step;
            EXPECT_EQ(test::Contents(w.path), std::string("the previous ") + w.what) << w.what << " " << step;
            EXPECT_TRUE(test::Temporaries(dir).empty()) << w.what << " " << step;
        }
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
