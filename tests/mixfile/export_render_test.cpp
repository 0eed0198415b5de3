// Rendering a mix into the shared formats: the extension chooses the format, the lossless ones
// hold exactly what the wave holds, normalisation lands on its target, and the stems add up to
// the mix rendered without the limiter.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/engine.h"
#include "engine/audio/loudness.h"
#include "engine/gfx/soft_graphics.h"
#include "dispatch/mix_commands.h"
#include "platform/files.h"
#include "platform/headless_platform.h"
#include "playback/transport.h"
#include "dispatch/export_stems.h"
#include "startup/render.h"
#include "support/fakes.h"
#include "support/kill_harness.h"
#include "support/special_files.h"

namespace nubo {
namespace {

// p is built from the four members declared before it, and members are built in declaration order,
// so p must stay last. The constructor sets up folders for the generated tree and loads the
// library.
struct Headless {
    HeadlessPlatform platform;
    Engine engine{""};
    SoftGraphics gfx;
    ScriptedDialogs dialogs;
    Program p{platform, engine, gfx, dialogs};
    Headless() {
        SetUpFoldersForTools(p, std::string(NUBO_TREE_DIR) + "/nubo/nubo/");
        LoadLibraryForTools(p);
    }
};

const std::string kDemo = std::string(NUBO_TREE_DIR) + "/nubo/zeb/demo.mix";

struct Sound {
    int rate = 0;
    std::vector<int16_t> pcm;
    std::string title;
};

// If the file does not open, the result keeps rate 0 and no samples. The buffer holds two values
// per frame and is shrunk to the frames actually read.
Sound ReadSound(const std::string& path) {
    Sound s;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return s;
    s.rate = info.samplerate;
    if (const char* t = sf_get_string(f, SF_STR_TITLE)) s.title = t;
    s.pcm.resize(size_t(info.frames) * 2);
    s.pcm.resize(size_t(sf_readf_short(f, s.pcm.data(), info.frames)) * 2);
    sf_close(f);
    return s;
}

// Reads 4096 frames at a time into 8192 floats, two per frame, and feeds them to the meter. If the
// file does not open, nothing is added.
Loudness Measure(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    LoudnessMeter m;
    m.Start(info.samplerate);
    std::vector<float> buf(8192);
    sf_count_t n;
    while (f && (n = sf_readf_float(f, buf.data(), 4096)) > 0) m.Add(buf.data(), n);
    if (f) sf_close(f);
    return m.Result();
}

TEST(RenderFormats, LosslessEqualsTheWaveAndLossyKeepsItsLength) {
    const std::string dir = test::MakeTempDir();
    std::string error;
    Headless h;
    ASSERT_TRUE(RenderMix(h.p, kDemo, dir + "demo.wav", error)) << error;
    const Loudness wave = h.engine.AExportLoudness();
    ASSERT_TRUE(wave.valid);
    ASSERT_TRUE(RenderMix(h.p, kDemo, dir + "demo.flac", error)) << error;
    ASSERT_TRUE(RenderMix(h.p, kDemo, dir + "demo.mp3", error)) << error;
    // The expected title is the mix's song name, or "demo" when that is empty.
    const std::string title = !h.p.mix.Settings.SongName.empty() ? h.p.mix.Settings.SongName : "demo";
    const Sound w = ReadSound(dir + "demo.wav"), f = ReadSound(dir + "demo.flac"), m = ReadSound(dir + "demo.mp3");
    // The render must hold more than a minute of stereo.
    ASSERT_GT(w.pcm.size(), size_t(2 * 44100 * 60));
    EXPECT_TRUE(f.pcm == w.pcm) << "sizes " << f.pcm.size() << " and " << w.pcm.size();
    EXPECT_EQ(f.title, title);
    EXPECT_EQ(m.rate, 44100);
    // The MP3 may differ from the wave by up to 2400 frames, about 54 ms at 44100 Hz.
    EXPECT_NEAR(double(m.pcm.size() / 2), double(w.pcm.size() / 2), 2400.0);
    EXPECT_EQ(m.title, title);
    EXPECT_NEAR(Measure(dir + "demo.mp3").integrated, wave.integrated, 0.3);
    test::RemoveTree(dir);
}

TEST(RenderFormats, NormalizeLandsOnTheTargetUnderTheCeiling) {
    const std::string dir = test::MakeTempDir();
    std::string error;
    Headless h;
    for (double target : {-14.0, -23.0}) {
        const std::string path = dir + "n" + std::to_string(int(-target)) + ".wav";
        // Renders at the target with a ceiling of -1.0.
        ASSERT_TRUE(RenderMixNormalized(h.p, kDemo, path, target, -1.0, error)) << error;
        const Loudness reported = h.engine.AExportLoudness(), read = Measure(path);
        // The loudness reported by the engine must match what is measured in the written file
        // within 0.05.
        EXPECT_NEAR(read.integrated, reported.integrated, 0.05);
        // The true peak may overshoot the ceiling by at most 0.2, so it must stay at or below
        // -0.8.
        EXPECT_LE(read.truePeak, -1.0 + 0.2);
        EXPECT_NEAR(read.integrated, target, 0.5) << target;
    }
    test::RemoveTree(dir);
}

// Another tempo: the file lasts 140/tempo of the song, and a stream announces and holds exactly
// what the file holds (its header is written before the song plays).
TEST(RenderFormats, AnotherTempoStreamsAsLongAsTheFile) {
    const std::string dir = test::MakeTempDir();
    std::string error;
    Headless h;
    // An immediately called lambda builds options with tempo 140.
    ASSERT_TRUE(RenderMix(h.p, kDemo, dir + "140.wav", error, nullptr, [] {
        ExportOptions o;
        o.tempo = 140;
        return o;
    }())) << error;
    ExportOptions fast;
    fast.tempo = 155;
    Headless a;
    ASSERT_TRUE(RenderMix(a.p, kDemo, dir + "155.wav", error, nullptr, fast)) << error;
    const std::string file = test::Contents(dir + "155.wav");
    // Frames follow from the file size minus 44 bytes, at 4 bytes per frame. Example: 3100000
    // frames at tempo 140 should give 2800000 at 155, within one frame.
    const double frames140 = double(std::filesystem::file_size(dir + "140.wav") - 44) / 4;
    EXPECT_NEAR(double(file.size() - 44) / 4, frames140 * 140.0 / 155.0, 1.0);
    ASSERT_TRUE(test::MakeFifo(dir + "pipe"));
    Headless b;
    test::FifoReader reader(dir + "pipe");
    // A pipe cannot be rewound, so a header can only be right there if it was right when first
    // written.
    ASSERT_TRUE(RenderMix(b.p, kDemo, dir + "pipe", error, nullptr, fast)) << error;
    const std::string streamed = reader.Wait();
    EXPECT_EQ(streamed.size(), file.size());
    EXPECT_TRUE(streamed == file);
    test::RemoveTree(dir);
}

TEST(RenderStems, OnePerUsedTrackAddingUpToTheMixWithoutLimiter) {
    const std::string dir = test::MakeTempDir();
    std::string error;
    Headless h;
    // The limiter is off, since its effect on the mix would not appear in the sum of the stems.
    ExportOptions open;
    open.limiter = false;
    ASSERT_TRUE(RenderMix(h.p, kDemo, dir + "mix.wav", error, nullptr, open)) << error;
    std::vector<std::string> files;
    ASSERT_TRUE(RenderStems(h.p, kDemo, dir + "stems", "wav", error, nullptr, {}, nullptr, &files)) << error;

    int used = 0;
    // Of the 16 tracks, those with Count above 0 are in use, and each of them must give one stem.
    for (int k = 0; k < 16; ++k) used += h.p.arrangement.Tracks[size_t(k)].Count > 0;
    ASSERT_EQ(int(files.size()), used);
    ASSERT_GE(used, 2);
    size_t inFolder = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir + "stems")) ++inFolder;
    EXPECT_EQ(inFolder, files.size()) << "nothing but the stems";

    const Sound mix = ReadSound(dir + "mix.wav");
    std::vector<int32_t> sum(mix.pcm.size(), 0);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // Names start with a two-digit number and a dash and end in ".wav".
        EXPECT_TRUE(name.size() > 7 && name[2] == '-' && name.substr(name.size() - 4) == ".wav") << name;
        const Sound s = ReadSound(path);
        ASSERT_EQ(s.pcm.size(), mix.pcm.size()) << "every stem as long as the song";
        for (size_t i = 0; i < s.pcm.size(); ++i) sum[i] += s.pcm[i];
    }
    int64_t worst = 0, clipped = 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        // Where the mix itself clips, the stems hold what it lost.
        if (mix.pcm[i] == 32767 || mix.pcm[i] == -32768) {
            ++clipped;
            continue;
        }
        // Largest difference between the summed stems and the mix, leaving out the samples where
        // the mix clips.
        worst = std::max<int64_t>(worst, std::abs(sum[i] - mix.pcm[i]));
    }
    // Each stem may round by one step, so 6 stems allow a difference of up to 6.
    EXPECT_LE(worst, used) << "1 LSB per stem";
    // Fewer than one sample in 1000 may clip in the mix.
    EXPECT_LT(clipped, int64_t(sum.size() / 1000));

    // The disk menu's "Export stems" on the loaded mix writes the same files beside the name chosen.
    Headless b;
    b.p.mix.LastDialogPath = kDemo;
    // Loads the mix as the menu would. EngineReady is set, and the scripted dialog returns
    // song.wav as the chosen name.
    LoadMixFile(b.p, MixLoad::Laden);
    b.p.start.EngineReady = 1;
    b.dialogs.ScriptedFiles.push_back({dir + "song.wav", "", "", false});
    ExportStemsCommand(b.p);
    // One message must follow, and it must be an information message, not an error.
    ASSERT_EQ(b.dialogs.Shown.size(), 1u);
    EXPECT_EQ(b.dialogs.Shown[0].icon, MsgIcon::Information) << b.dialogs.Shown[0].text;
    EXPECT_FALSE(b.p.transport.Playing);
    for (const std::string& path : files) {
        std::vector<uint8_t> cli, menu;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        ASSERT_TRUE(ReadWholeFile(path, cli));
        // The menu writes into a "song stems" folder beside the chosen name, with the same file
        // names as the tool.
        ASSERT_TRUE(ReadWholeFile(dir + "song stems/" + name, menu)) << name;
        EXPECT_TRUE(cli == menu) << name;
    }
    test::RemoveTree(dir);
}

TEST(RenderStems, NamesAreNumberedAndSafe) {
    const std::tuple<int, const char*, const char*> cases[] = {
        {0, "Hip Hop Beat", "01-Hip Hop Beat.flac"},
        {15, "../../etc/passwd", "16-_.._etc_passwd.flac"},
        {2, "  ", "03-track.flac"},
        {9, "A:B*C?\x01", "10-A_B_C__.flac"},
    };
    // The track index plus one becomes a two-digit prefix. In the name, a path separator does not
    // survive, each of : * ? and the control byte becomes "_", and a blank name becomes "track".
    for (const auto& [track, name, file] : cases) EXPECT_EQ(StemFileName(track, name, "flac"), file);
}

}  // namespace
}  // namespace nubo
