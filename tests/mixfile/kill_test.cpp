// Writers of user data killed with SIGKILL at random moments, or failing at a step: the target
// holds the old content or a complete new one, and the next start leaves no temporary behind.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "arrangement/tracks.h"
#include "engine/audio/engine.h"
#include "engine/gfx/soft_graphics.h"
#include "library/library_file.h"
#include "dispatch/mix_commands.h"
#include "studios/effects.h"
#include "studios/results.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "startup/render.h"
#include "support/fakes.h"
#include "support/programs.h"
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

TEST(Kill, AnExportOverAnEarlierOneLeavesTheOldOrTheCompleteNewFile) {
    std::string dir = test::MakeTempDir();
    std::string mix = dir + "four bars.mix", path = dir + "song.wav";
    std::string reference, error;
    auto since = [](std::chrono::steady_clock::time_point t) {
        return long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t).count());
    };
    long renderUs = 0;
    {
        test::ToolsProgram h;
        int sample = test::OneBarSample(h.p);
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
    test::ToolsProgram loaded;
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
    // The next --render sweeps the folder it writes into, remembered or not.
    RemoveRenderLeftovers(loaded.p, path);
    EXPECT_TRUE(test::Temporaries(dir).empty()) << test::Temporaries(dir).front();
    test::RemoveTree(dir);
}

// Ctrl+S in the window, killed anywhere: the folder holds the old mix or the complete new one, and
// the next start leaves nothing of the save behind (its temporaries, the folder's probe, the
// remembered folders' file).
TEST(Kill, AMixSavedFromTheWindowIsTheOldOrTheNewFile) {
    test::TestProgram t;
    Program& p = *t;
    p.library.Samples.Source[1] = kSourceMain;
    p.library.Samples.Bars[1] = 1;
    p.start.WindowsDir = t.dir + "config/";
    p.start.SampleDir = t.dir + "samples/";
    p.start.TempDir = t.dir + "tmp/";
    for (const char* d : {"config", "samples", "tmp", "songs"}) std::filesystem::create_directories(t.dir + d);
    const std::string path = t.dir + "songs/night.mix";
    PlaceSample(p, 0, 0, 1);
    ASSERT_TRUE(WriteMix(p, path, false));
    const std::string before = test::Contents(path);
    for (int track = 0; track < 16; ++track)
        for (int bar = 0; bar < 900; ++bar) PlaceSample(p, track, bar * 128, 1);
    p.mix.Settings.SongName = "Night";  // as the save dialog gives them
    p.mix.Settings.Composer = "Ann";
    std::vector<uint8_t> encoded = EncodeMix(p, false);
    const std::string after(encoded.begin(), encoded.end());
    auto save = [&] {
        p.dialogs.ScriptedFiles.push_back({path, "Night", "Ann", false});
        p.dialogs.ScriptedAnswers.push_back(IdYes);  // replace it
        SaveMixCommand(p);
        p.dialogs.Shown.clear();
    };
    const long us = WriteMicros(save);
    test::WriteFile(path, before);
    int sawNew = 0;
    ASSERT_TRUE(test::KillAtRandomMoments(kRounds, 0, 2 * us, 14, [&](const std::function<void()>& wrote) {
                                              for (;;) {
                                                  save();
                                                  wrote();
                                              }
                                          },
                                          [&](int round) {
                                              std::string now = test::Contents(path);
                                              EXPECT_TRUE(now == before || now == after) << "round " << round;
                                              sawNew += now == after;
                                          }));
    EXPECT_GT(sawNew, 0);
    // The next start: the remembered folders come from the config folder, then the sweep.
    test::TestProgram next;
    next->start.WindowsDir = p.start.WindowsDir;
    next->start.SampleDir = p.start.SampleDir;
    next->start.TempDir = p.start.TempDir;
    StartMix(*next);
    for (const char* d : {"config", "songs"}) {
        EXPECT_TRUE(test::Temporaries(t.dir + d).empty()) << d << ": " << test::Temporaries(t.dir + d).front();
        for (const auto& e : std::filesystem::directory_iterator(t.dir + d))
            EXPECT_TRUE(e.path().filename() == "night.mix" || e.path().filename() == "folders" ||
                        e.path().filename() == "recent")
                << e.path();
    }
}

// KEEP in the effects studio, killed anywhere: each result file is absent or complete, and the
// next start removes what the killed writers left in the result folder, although no sample of
// the library lives there.
TEST(Kill, AStudioResultIsCompleteOrAbsent) {
    std::string dir = test::MakeTempDir();
    test::ToolsProgram h;
    Program& p = h.p;
    p.start.SampleDir = dir;
    p.mix.MixName = "night.mix";
    const int sample = test::OneBarSample(p);
    ASSERT_GT(sample, 0);
    ASSERT_TRUE(LadeEffekt(p, sample));
    p.studios.EffectSample = sample;
    p.studios.EffectSampleName = "a loop";
    const std::string results = dir + "EFFECSAV/";
    std::string reference;
    const long us = WriteMicros([&] {
        int made = TimeEffektSave(p, ResultKind::Effekt);
        ASSERT_GT(made, 0);
        reference = test::Contents(p.library.Samples.FilePath[size_t(made)]);
        // Forgotten again: the folder is swept whether a sample of the library lives there or not.
        RemoveFile(p.library.Samples.FilePath[size_t(made)]);
        p.library.Samples.Source[size_t(made)] = 0;
        p.library.Samples.FilePath[size_t(made)].clear();
    });
    ASSERT_GT(reference.size(), 302400u);
    int sawNew = 0;
    ASSERT_TRUE(test::KillAtRandomMoments(kRounds, 0, 3 * us, 15,
                                          [&](const std::function<void()>& wrote) {
                                              for (;;) {
                                                  TimeEffektSave(p, ResultKind::Effekt);
                                                  wrote();
                                              }
                                          },
                                          [&](int round) {
                                              std::error_code ec;
                                              for (const auto& e : std::filesystem::directory_iterator(results, ec)) {
                                                  const std::string name = e.path().filename();
                                                  if (name[0] == '.') continue;  // a killed writer's temporary
                                                  EXPECT_TRUE(test::Contents(e.path()) == reference)
                                                      << "round " << round << ": " << name;
                                                  ++sawNew;
                                                  RemoveFile(e.path());
                                              }
                                          }));
    EXPECT_GT(sawNew, 0);
    RemoveStaleTemporaryFiles(p);
    EXPECT_TRUE(test::Temporaries(results).empty()) << test::Temporaries(results).front();
    test::RemoveTree(dir);
}

// A write, flush or rename that fails (a full disk, a broken device) is reported by every writer,
// and the previous file stays byte-identical.
TEST(Fault, EveryWriterReportsAFailingStepAndKeepsThePreviousFile) {
    test::ToolsProgram h;
    std::string dir = test::MakeTempDir();
    int sample = test::OneBarSample(h.p);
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

// A real full disk: a small tmpfs mounted over a fresh folder, where this user may mount one (the
// injected failures above cover the rest). Empty when it cannot be had.
std::string SmallDisk(const char* size) {
    std::string dir = test::MakeTempDir();
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0) return dir;
    test::RemoveTree(dir);
    return "";
}

void Unmount(const std::string& dir) {
    ::umount(dir.c_str());
    test::RemoveTree(dir);
}

// Ctrl+S onto a full disk: the save is reported, the old mix stays as it was and nothing is left
// beside it.
TEST(FullDisk, AMixSavedFromTheWindowKeepsTheOldFile) {
    const std::string disk = SmallDisk("64k");
    if (disk.empty()) GTEST_SKIP() << "no tmpfs may be mounted here; the injected ENOSPC covers it";
    test::TestProgram t;
    Program& p = *t;
    p.start.Texts[56] = "Saving failed";
    p.start.WindowsDir = t.dir;
    p.library.Samples.Source[1] = kSourceMain;
    p.library.Samples.Bars[1] = 1;
    PlaceSample(p, 0, 0, 1);
    const std::string path = disk + "night.mix";
    ASSERT_TRUE(WriteMix(p, path, false));
    const std::string before = test::Contents(path);
    for (int track = 0; track < 16; ++track)
        for (int bar = 0; bar < 900; ++bar) PlaceSample(p, track, bar * 128, 1);
    ASSERT_GT(EncodeMix(p, false).size(), 64u * 1024u);
    p.dialogs.ScriptedFiles.push_back({path, "", "", false});
    p.dialogs.ScriptedAnswers.push_back(IdYes);
    SaveMixCommand(p);
    ASSERT_EQ(p.dialogs.Shown.size(), 2u);  // replace it?, then why it failed
    EXPECT_EQ(p.dialogs.Shown[1].title, "Saving failed");
    EXPECT_NE(p.dialogs.Shown[1].text.find(path), std::string::npos);
    EXPECT_TRUE(p.arrangement.Modified);
    EXPECT_EQ(test::Contents(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), 1);
    Unmount(disk);
}

// KEEP onto a full disk: the message names the file, and neither a file, a temporary nor a new
// sample is left.
TEST(FullDisk, AStudioResultLeavesNothing) {
    const std::string disk = SmallDisk("128k");
    if (disk.empty()) GTEST_SKIP() << "no tmpfs may be mounted here; the injected ENOSPC covers it";
    test::ToolsProgram h;
    Program& p = h.p;
    p.start.SampleDir = disk;
    p.start.Texts[280] = "The wave file";
    const int sample = test::OneBarSample(p);
    ASSERT_GT(sample, 0);
    ASSERT_TRUE(LadeEffekt(p, sample));
    p.studios.EffectSample = sample;
    p.studios.EffectSampleName = "a loop";
    std::vector<int16_t> sourcesBefore = p.library.Samples.Source;
    EXPECT_EQ(TimeEffektSave(p, ResultKind::Effekt), -1);
    ASSERT_EQ(h.scriptedDialogs.Shown.size(), 1u);
    EXPECT_NE(h.scriptedDialogs.Shown[0].text.find(disk + "EFFECSAV/effect001.wav"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(disk + "EFFECSAV"));
    EXPECT_TRUE(p.library.Samples.Source == sourcesBefore);
    Unmount(disk);
}

}  // namespace
}  // namespace nubo
