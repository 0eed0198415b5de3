// Rendering from a terminal gives the same wave file as the export command of the running
// program, for the demo song the build made from the fixture library.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include <cstdlib>
#include <filesystem>

#include "arrangement/tracks.h"
#include "dispatch/commands.h"
#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "engine/gfx/soft_graphics.h"
#include "dispatch/mix_commands.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "startup/render.h"
#include "library/user_samples.h"
#include "support/fakes.h"
#include "support/programs.h"
#include "support/kill_harness.h"
#include "support/special_files.h"

namespace nubo {
namespace {

TEST(Render, EqualsTheExportCommand) {
    std::string dir = test::MakeTempDir();
    std::string demo = std::string(NUBO_TREE_DIR) + "/nubo/zeb/demo.mix";
    ASSERT_TRUE(FileExists(demo));

    test::ToolsProgram a;
    std::string error;
    ASSERT_TRUE(RenderMix(a.p, demo, dir + "render.wav", error)) << error;

    test::ToolsProgram b;
    b.p.mix.LastDialogPath = demo;
    LoadMixFile(b.p, MixLoad::Laden);
    b.p.start.EngineReady = 1;
    b.dialogs.ScriptedFiles.push_back({dir + "export", "", "", false});
    ExportWaveCommand(b.p);
    ASSERT_TRUE(b.p.transport.Playing);
    while (b.p.transport.Playing) PlayUpdate(b.p, PlayPhase::Regular);
    ASSERT_EQ(b.dialogs.Shown.size(), 1u);  // the export's end message
    EXPECT_TRUE(b.p.transport.ExportSucceeded);

    std::vector<uint8_t> ra, rb;
    ASSERT_TRUE(ReadWholeFile(dir + "render.wav", ra));
    ASSERT_TRUE(ReadWholeFile(dir + "export.wav", rb));
    EXPECT_GT(ra.size(), 44u + 64 * 302400u);  // the demo song runs 64 bars or more
    EXPECT_TRUE(ra == rb) << "sizes " << ra.size() << " and " << rb.size();
    test::RemoveTree(dir);
}

// A session that played, stopped or left a studio (both release the sound output) and played
// again still exports exactly what the terminal renders.
TEST(Render, ExportAfterPlayAndStopEqualsTheRender) {
    std::string dir = test::MakeTempDir();
    std::string demo = std::string(NUBO_TREE_DIR) + "/nubo/zeb/demo.mix";
    test::ToolsProgram a;
    std::string error;
    ASSERT_TRUE(RenderMix(a.p, demo, dir + "render.wav", error)) << error;

    test::ToolsProgram b;
    b.engine.AInit();
    b.p.mix.LastDialogPath = demo;
    LoadMixFile(b.p, MixLoad::Laden);
    b.p.start.EngineReady = 1;
    std::vector<float> block(2 * 4096);
    for (int round = 0; round < 2; ++round) {
        PlayInit(b.p, PlayStart::Normal);
        for (int i = 0; i < 40; ++i) {
            b.engine.Render(block.data(), 4096);
            PlayUpdate(b.p, PlayPhase::Regular);
        }
        EXPECT_GT(b.engine.AGetTime(EngineClock::Mix), 3000) << "round " << round;
        OKlick(b.p, round == 0 ? 35 : 348, 1, 0, 0, 0);  // the stop button; a studio's way back to the song
        EXPECT_FALSE(b.p.transport.Playing);
    }
    b.dialogs.ScriptedFiles.push_back({dir + "export", "", "", false});
    ExportWaveCommand(b.p);
    while (b.p.transport.Playing) PlayUpdate(b.p, PlayPhase::Regular);
    EXPECT_TRUE(b.p.transport.ExportSucceeded);

    std::vector<uint8_t> ra, rb;
    ASSERT_TRUE(ReadWholeFile(dir + "render.wav", ra));
    ASSERT_TRUE(ReadWholeFile(dir + "export.wav", rb));
    ASSERT_EQ(ra.size(), rb.size());
    size_t first = 0;
    while (first < ra.size() && ra[first] == rb[first]) ++first;
    EXPECT_EQ(first, ra.size()) << "first differing byte " << first;
    test::RemoveTree(dir);
}

// Imported sounds of other formats and rates play in the arrangement at their length and pitch.
TEST(Render, ImportedFlacAndMp3PlayAtTheirLengthAndPitch) {
    struct Case {
        const char* name;
        int format, rate, channels;
    } cases[] = {
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
    };
    for (const Case& c : cases) {
        std::string dir = test::MakeTempDir();
        // Two bars at 140 BPM of a 441 Hz tone (a zero crossing every 50 frames at 44.1 kHz).
        SF_INFO info{};
        info.samplerate = c.rate;
        info.channels = c.channels;
        info.format = c.format;
        SNDFILE* f = sf_open((dir + c.name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << c.name;
        const int frames = int(std::lround(151200.0 * c.rate / 44100.0));
        std::vector<float> v(size_t(frames) * size_t(c.channels));
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                v[size_t(i * c.channels + ch)] = 0.5f * float(std::sin(2 * M_PI * 441.0 * i / c.rate));
        sf_writef_float(f, v.data(), frames);
        sf_close(f);

        test::ToolsProgram a;
        int no = RegisterUserSample(a.p, dir + c.name, c.name, dir, 0, 10);
        ASSERT_GE(no, 10200) << c.name;
        EXPECT_EQ(a.p.library.Samples.Bars[size_t(no)], 2) << c.name;
        ClearArrangement(a.p);
        ASSERT_GE(PlaceSample(a.p, 0, 0, no), 0);
        ASSERT_TRUE(WriteMix(a.p, dir + "song.mix", false));
        test::ToolsProgram b;
        std::string error;
        ASSERT_TRUE(RenderMix(b.p, dir + "song.mix", dir + "song.wav", error)) << c.name << ": " << error;
        std::vector<uint8_t> w;
        ASSERT_TRUE(ReadWholeFile(dir + "song.wav", w));
        EXPECT_EQ(w.size(), 44u + 2 * 302400u) << c.name;
        auto sample = [&](size_t frame) { return int16_t(w[44 + frame * 4] | w[45 + frame * 4] << 8); };
        int crossings = 0;
        for (size_t i = 10000; i < 30000; ++i) crossings += (sample(i) < 0) != (sample(i + 1) < 0);
        EXPECT_NEAR(crossings, 400, 4) << c.name;
        test::RemoveTree(dir);
    }
}

// A damaged library leaves nothing to play: the message names the library, not the mix.
TEST(Render, ADamagedLibraryIsNamedAsTheCause) {
    std::string dir = test::MakeTempDir();
    test::WriteFile(dir + "l_demo20.inf", "\"damaged\"\r\n\x01\x02 not a library");
    const char* old = std::getenv("NUBO_CONFIG_DIR");
    std::string saved = old ? old : "";
    ::setenv("NUBO_CONFIG_DIR", dir.c_str(), 1);
    {
        test::ToolsProgram h;
        std::string error;
        EXPECT_FALSE(RenderMix(h.p, std::string(NUBO_TREE_DIR) + "/nubo/zeb/demo.mix", dir + "out.wav", error));
        EXPECT_NE(error.find(dir + "l_demo20.inf"), std::string::npos) << error;
    }
    if (old) ::setenv("NUBO_CONFIG_DIR", saved.c_str(), 1);
    else ::unsetenv("NUBO_CONFIG_DIR");
    test::RemoveTree(dir);
}

TEST(Render, SaysWhyItCannot) {
    test::ToolsProgram h;
    std::string dir = test::MakeTempDir();
    std::string error;
    EXPECT_FALSE(RenderMix(h.p, dir + "missing.mix", dir + "out.wav", error));
    EXPECT_NE(error.find("missing.mix"), std::string::npos);
    test::WriteFile(dir + "junk.mix", "not a mix at all");
    EXPECT_FALSE(RenderMix(h.p, dir + "junk.mix", dir + "out.wav", error));
    EXPECT_FALSE(FileExists(dir + "out.wav"));
    test::RemoveTree(dir);
}

// A stored wave whose header says 1 Hz would claim hours of sound: the render names it, leaves it
// out and renders the rest at once.
TEST(Render, AWaveAtOneHertzIsNamedAndLeftOut) {
    std::string dir = test::MakeTempDir();
    std::vector<uint8_t> wave = WaveHeader(4000, 1, 1, 16);
    wave.resize(wave.size() + 4000, 0x10);
    test::WriteFile(dir + "slow.wav", std::string(wave.begin(), wave.end()));
    {
        test::ToolsProgram h;
        h.p.start.Texts[293] = "unusable:";
        int sample = test::OneBarSample(h.p);
        ASSERT_GT(sample, 0);
        PlaceSample(h.p, 0, 0, sample);
        // Entered as a user sample the way an older program would have: one bar.
        h.p.library.Samples.Source[10200] = kSourceFile;
        h.p.library.Samples.FilePath[10200] = dir + "slow.wav";
        h.p.library.Samples.Bars[10200] = 1;
        PlaceSample(h.p, 1, 0, 10200);
        ASSERT_TRUE(WriteMix(h.p, dir + "slow.mix", true));
    }
    test::ToolsProgram h;
    h.p.start.Texts[293] = "unusable:";
    std::string error;
    ASSERT_TRUE(RenderMix(h.p, dir + "slow.mix", dir + "out.wav", error)) << error;
    bool named = false;
    for (const ShownBox& b : h.dialogs.Shown)
        named = named || (b.text.find("unusable:") != std::string::npos && b.text.find("slow.wav") != std::string::npos);
    EXPECT_TRUE(named);
    EXPECT_LT(std::filesystem::file_size(dir + "out.wav"), uintmax_t(4 * 302400));
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo

namespace nubo {
namespace {

// ---- From the terminal: streams, special files, what was left out ---------------------------

const std::string kProgramDir = std::string(NUBO_TREE_DIR) + "/nubo/nubo/";

// A mix of a library loop on bars 1 and 3 and, when given, user samples of these files on the
// tracks below.
std::string MakeMix(const std::string& path, const std::vector<std::string>& userFiles, bool library = true) {
    test::ToolsProgram h;
    int sample = test::OneBarSample(h.p);
    if (library) {
        PlaceSample(h.p, 0, 0, sample);
        PlaceSample(h.p, 0, 256, sample);
    }
    for (size_t i = 0; i < userFiles.size(); ++i) {
        const int n = 10200 + int(i);
        h.p.library.Samples.Source[size_t(n)] = kSourceFile;
        h.p.library.Samples.FilePath[size_t(n)] = userFiles[i];
        h.p.library.Samples.Name[size_t(n)] = "mine";
        h.p.library.Samples.Bars[size_t(n)] = 1;
        PlaceSample(h.p, 1 + int(i), 128, n);
    }
    EXPECT_TRUE(WriteMix(h.p, path, false));
    return path;
}

// The same wave within 1 LSB: the same header and length, every sample off by one at most. A
// render paced by its reader may still differ by that much (the golden tests' tolerance).
bool SameWave(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.size() < 44 || a.compare(0, 44, b, 0, 44) != 0) return false;
    for (size_t i = 44; i + 1 < a.size(); i += 2) {
        const int x = int16_t(uint8_t(a[i]) | uint8_t(a[i + 1]) << 8), y = int16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8);
        if (std::abs(x - y) > 1) return false;
    }
    return true;
}

struct TerminalRun {
    int status;
    std::string said;  // standard error
};

TerminalRun RenderFromTheTerminal(const std::string& mix, const std::string& wave) {
    testing::internal::CaptureStderr();
    int status = RenderFromCommandLine(kProgramDir, mix, wave);
    return {status, testing::internal::GetCapturedStderr()};
}

// The wave streamed into a FIFO, a device node and standard output is the file a render writes;
// the nodes stay nodes. A folder is refused and said to be one.
TEST(RenderFromCommandLine, StreamsIntoAFifoADeviceAndStandardOutput) {
    std::string dir = test::MakeTempDir();
    const std::string mix = MakeMix(dir + "song.mix", {});
    ASSERT_EQ(RenderFromTheTerminal(mix, dir + "song.wav").status, kRenderComplete);
    const std::string reference = test::Contents(dir + "song.wav");
    ASSERT_GT(reference.size(), 3u * 302400u);
    {
        ASSERT_TRUE(test::MakeFifo(dir + "pipe"));
        test::FifoReader reader(dir + "pipe");
        TerminalRun r = RenderFromTheTerminal(mix, dir + "pipe");
        EXPECT_EQ(r.status, kRenderComplete) << r.said;
        EXPECT_TRUE(SameWave(reader.Wait(), reference));
        EXPECT_EQ(test::KindOf(dir + "pipe"), mode_t(S_IFIFO));
    }
    if (test::MakeNullDevice(dir + "null")) {
        TerminalRun r = RenderFromTheTerminal(mix, dir + "null");
        EXPECT_EQ(r.status, kRenderComplete) << r.said;
        EXPECT_EQ(test::KindOf(dir + "null"), mode_t(S_IFCHR));
    } else {
        std::printf("(no device node may be made here; the character device is not checked)\n");
    }
    {
        std::fflush(stdout);
        int saved = ::dup(STDOUT_FILENO);
        int out = ::open((dir + "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        TerminalRun r = RenderFromTheTerminal(mix, "-");
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(out);
        EXPECT_EQ(r.status, kRenderComplete) << r.said;
        EXPECT_TRUE(SameWave(test::Contents(dir + "stdout"), reference));
        EXPECT_FALSE(std::filesystem::exists("-"));
    }
    {
        std::filesystem::create_directories(dir + "waves");
        TerminalRun r = RenderFromTheTerminal(mix, dir + "waves");
        EXPECT_EQ(r.status, kRenderFailed);
        EXPECT_NE(r.said.find("cannot write " + dir + "waves: it is a folder"), std::string::npos) << r.said;
        EXPECT_TRUE(std::filesystem::is_empty(dir + "waves"));
    }
    EXPECT_TRUE(test::Temporaries(dir).empty());
    test::RemoveTree(dir);
}

// A FIFO, a folder or a device given as the mix is said to be what it is, and nothing waits.
TEST(RenderFromCommandLine, SaysWhatTheMixIsWhenItIsNoFile) {
    std::string dir = test::MakeTempDir();
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.mix"));
    std::filesystem::create_directories(dir + "folder.mix");
    struct Case { std::string name, says; };
    std::vector<Case> cases = {{"pipe.mix", "it is a FIFO (named pipe), not a mix file"},
                               {"folder.mix", "it is a folder, not a mix file"},
                               {"missing.mix", "no such file"}};
    if (test::MakeNullDevice(dir + "null.mix")) cases.push_back({"null.mix", "it is a character device, not a mix file"});
    for (const Case& c : cases) {
        std::string problem = test::RunsToItsEnd(60, [&] {
            TerminalRun r = RenderFromTheTerminal(dir + c.name, dir + "out.wav");
            return r.status == kRenderFailed && r.said.find("cannot read " + dir + c.name + ": " + c.says) != std::string::npos;
        });
        EXPECT_EQ(problem, "") << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir + "out.wav")) << c.name;
    }
    test::RemoveTree(dir);
}

// What a render leaves out is named on standard error, and the run ends with a status of its
// own: user samples that are a FIFO or a folder, a wave the decoder cannot read. With nothing left
// to render, the line says so after naming them.
TEST(RenderFromCommandLine, NamesWhatItLeavesOutAndEndsWithItsOwnStatus) {
    std::string dir = test::MakeTempDir();
    ASSERT_TRUE(test::MakeFifo(dir + "pipe.wav"));
    std::filesystem::create_directories(dir + "takes.wav");
    // A RIFF wave of a format no decoder knows: its length reads, its sound does not.
    std::vector<uint8_t> odd = WaveHeader(302400);
    odd[20] = 0x34;
    odd[21] = 0x12;
    odd.resize(odd.size() + 302400, 1);
    test::WriteFile(dir + "odd.wav", std::string(odd.begin(), odd.end()));
    struct Case { const char* what; std::vector<std::string> files; bool library; int status; std::vector<std::string> named; };
    const Case cases[] = {
        {"a FIFO and a folder beside a loop", {dir + "pipe.wav", dir + "takes.wav"}, true, kRenderPartial,
         {dir + "pipe.wav (a FIFO (named pipe))", dir + "takes.wav (a folder)", "was written without"}},
        {"an undecodable wave beside a loop", {dir + "odd.wav"}, true, kRenderPartial,
         {dir + "odd.wav could not be played", "was written without"}},
        {"only a FIFO", {dir + "pipe.wav"}, false, kRenderFailed,
         {dir + "pipe.wav (a FIFO (named pipe))", "nothing of " + dir + "song.mix can be rendered"}},
    };
    for (const Case& c : cases) {
        MakeMix(dir + "song.mix", c.files, c.library);
        TerminalRun r = RenderFromTheTerminal(dir + "song.mix", dir + "song.wav");
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.said;
        for (const std::string& n : c.named) EXPECT_NE(r.said.find(n), std::string::npos) << c.what << ": " << n << "\n" << r.said;
        EXPECT_EQ(FileExists(dir + "song.wav"), c.status == kRenderPartial) << c.what;
        RemoveFile(dir + "song.wav");
    }
    test::RemoveTree(dir);
}

// The run's start sweeps what killed writers left in every folder it writes into: the wave's
// folder, the result folders, the config folder, whether remembered or not.
TEST(RenderFromCommandLine, TheStartSweepsEveryFolderItWritesInto) {
    std::string dir = test::MakeTempDir();
    test::ToolsProgram h;
    h.p.start.SampleDir = dir + "samples/";
    h.p.start.WindowsDir = dir + "config/";
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string stale = ".x.wav.tmp" + std::to_string(child) + "-1";
    const std::string live = ".y.wav.tmp" + std::to_string(::getpid()) + "-1";
    const char* folders[] = {"samples/RECSAV/", "samples/EFFECSAV/", "samples/TIMESAV/", "samples/HYPERSAV/",
                             "samples/MIXWAVES/", "config/", "exports/"};
    for (const char* d : folders) {
        std::filesystem::create_directories(dir + d);
        test::WriteFile(dir + d + stale, "half");
        test::WriteFile(dir + d + live, "being written");
        test::WriteFile(dir + d + "keep.wav", "mine");
    }
    RemoveRenderLeftovers(h.p, dir + "exports/song.wav");
    for (const char* d : folders) {
        EXPECT_FALSE(FileExists(dir + d + stale)) << d;
        EXPECT_TRUE(FileExists(dir + d + live)) << d;
        EXPECT_TRUE(FileExists(dir + d + "keep.wav")) << d;
    }
    test::RemoveTree(dir);
}

}  // namespace
}  // namespace nubo
