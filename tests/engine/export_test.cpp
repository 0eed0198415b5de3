// Export, sound sources and bad input: the file equals the offline render, failures leave no
// file behind, wave files and odd archive entries play, damaged requests play nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "engine_fixture.h"
#include "platform/files.h"

namespace nubo::test {
namespace {

// Three entries of different lengths, levels and seeds, so every track sounds different.
struct Mix {
    Archive a;
    int drums, bass, pad;
    Mix() {
        drums = a.Add(Noise(6000, 9000, 1));
        bass = a.Add(Noise(9000, 7000, 2));
        pad = a.Add(Noise(12000, 5000, 3));
        a.Map();
    }
    // What the transport would send for a short song ending at frame 20000.
    void Queue(Engine& e, int tempo, bool keyLock = false) {
        // The exporting engine and each offline reference get this same sequence of calls, so
        // their outputs can be compared sample for sample.
        e.AStop();
        e.SetKeyLock(keyLock);
        e.AMitte(1, 1);
        e.AMitte(2, 2);
        e.RWaveParam(WaveParam::TrackVolume, 0, 30000);
        e.RWaveParam(WaveParam::TrackVolume, 1, 26214);
        e.RWaveParam(WaveParam::LongScreenWork, 0);
        // 315 per BPM away from 120. Tempo 140 is the song's own speed, where its 20000 frames
        // take 20000 frames of output.
        e.ASetPitch(315 * (tempo - 120));
        // Drums back to back at frames 0, 6000 and 12000, 6000 frames each.
        for (int64_t at = 0; at < 18000; at += 6000) ASSERT_TRUE(e.APlay(Piece(a, drums, 0, at, 6000)));
        // The first bass piece has gain 300 instead of 256. The second starts 500 frames into its
        // entry (sprung) and runs to frame 18000.
        ASSERT_TRUE(e.APlay(Piece(a, bass, 1, 1000, 9000, 0, 300)));
        ASSERT_TRUE(e.APlay(Piece(a, bass, 1, 10000, 8000, 500)));
        ASSERT_TRUE(e.APlay(Piece(a, pad, 2, 3000, 12000)));
        e.ASetFader(0, 0);
    }
};

// Every name left in the folder, so a test sees whether a temporary survived.
std::vector<std::string> Leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(Export, TheFileEqualsTheOfflineRenderSampleForSample) {
    Mix m;
    for (bool keyLock : {false, true})
    for (int tempo : {140, 155}) {
        std::string dir = MakeTempDir(), path = dir + "song.wav";
        Engine e("");
        // The export length goes in bytes, 4 per stereo 16-bit frame: 20000 frames here.
        ASSERT_TRUE(e.AExport(path, 20000 * 4));
        m.Queue(e, tempo, keyLock);
        e.AStart(0);
        // The transport raises the limit step by step, the main loop pumps in between.
        int64_t lastTime = -1;
        // Limits 3000 to 18000 in steps of 3000, each pumped once.
        for (int64_t limit = 3000; limit < 20000; limit += 3000) {
            e.APos(limit * 4);
            e.DPlayUpdate();
            int64_t t = e.AGetTime(EngineClock::Mix);
            // The clock reads milliseconds: at limit 3000, 3000 x 10 / 441 = 68.
            EXPECT_EQ(t, limit * 10 / 441) << "export renders up to the limit, not past it";
            EXPECT_GT(t, lastTime);
            lastTime = t;
        }
        // A limit far past the song, so everything that is queued renders.
        e.APos(int64_t(7000) * 302400);  // the whole song is queued
        e.DPlayUpdate();
        EXPECT_GE(e.AGetTime(EngineClock::Mix), 20000 * 10 / 441);
        e.AStop();
        ASSERT_TRUE(e.AExport("", 0));
        // Only the finished file is left; no temporary remains.
        EXPECT_EQ(Leftovers(dir), std::vector<std::string>{"song.wav"});

        int rate = 0;
        auto file = ReadWave(path, &rate);
        EXPECT_EQ(rate, 44100);
        int64_t frames = int64_t(file.size() / 2);
        // At 155 BPM: 20000 x 140 / 155 = 18064.5, which rounds to 18065 frames. At 140 BPM it is
        // 20000.
        EXPECT_EQ(frames, std::llround(20000.0 * 140.0 / tempo));
        // Two block sizes, so the file must match offline renders however they are split.
        for (int block : {64, 4096}) {
            Engine offline("");
            m.Queue(offline, tempo, keyLock);
            // A limit of 2^40 leaves the offline render unbounded by the clock.
            offline.AStart(int64_t(1) << 40);
            auto ref = RenderPcm(offline, frames, block);
            ASSERT_EQ(file.size(), ref.size());
            for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(file[i], ref[i]) << "tempo " << tempo << " key lock " << keyLock << " sample " << i;
        }
        RemoveTree(dir);
    }
}

TEST(Export, AnExportShorterThanTheSongEndsAtItsLengthWhileTheTimeRunsOn) {
    Mix m;
    std::string dir = MakeTempDir(), path = dir + "song.wav";
    Engine e("");
    ASSERT_TRUE(e.AExport(path, 10000 * 4));
    m.Queue(e, 140);
    e.AStart(0);
    for (int64_t limit = 4000; limit <= 16000; limit += 4000) {
        e.APos(limit * 4);
        // The clock follows each limit past the 10000-frame export: at 16000 it reads 160000 / 441
        // = 362 ms.
        e.DPlayUpdate();
        // Past the export's end the transport still needs its clock to reach the song's end.
        EXPECT_EQ(e.AGetTime(EngineClock::Mix), limit * 10 / 441);
    }
    e.AStop();
    ASSERT_TRUE(e.AExport("", 0));
    Engine offline("");
    m.Queue(offline, 140);
    offline.AStart(int64_t(1) << 40);
    // The file holds exactly the first 10000 frames of the song.
    auto ref = RenderPcm(offline, 10000, 512);
    EXPECT_TRUE(ReadWave(path) == ref);
    RemoveTree(dir);
}

TEST(Export, AnExportStoppedBeforeItsEndLeavesNoFile) {
    Mix m;
    std::string dir = MakeTempDir(), path = dir + "song.wav";
    Engine e("");
    ASSERT_TRUE(e.AExport(path, 20000 * 4));
    m.Queue(e, 140);
    e.AStart(0);
    // Only 5000 of the 20000 frames are reached, so the closing AExport must fail and remove what
    // it wrote.
    e.APos(5000 * 4);
    e.DPlayUpdate();
    e.AStop();
    EXPECT_FALSE(e.AExport("", 0));
    EXPECT_TRUE(Leftovers(dir).empty());
    RemoveTree(dir);
}

TEST(Export, AnUnwritablePathFailsAtOnce) {
    Engine e("");
    // The folder does not exist, so opening fails at once, and the closing call has no export to
    // finish.
    EXPECT_FALSE(e.AExport("/nonexistent-folder-of-nubo/song.wav", 302400));
    EXPECT_FALSE(e.AExport("", 0));
}

TEST(Export, AFullDiskEndsTheExportWithAFailureAndNoHalfFile) {
    Mix m;
    std::string dir = MakeTempDir(), path = dir + "song.wav";
    // An earlier export at the same path must outlive the failed one.
    WriteFile(path, "the previous export");
    // A file size limit gives a real "disk full" (EFBIG) without a tiny file system.
    struct rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 16384 bytes, far below the roughly 80000 bytes of sample data the song needs.
    small.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Engine e("");
    bool opened = e.AExport(path, 20000 * 4);
    if (opened) {
        m.Queue(e, 140);
        e.AStart(int64_t(7000) * 302400);
        e.DPlayUpdate();
        e.AStop();
    }
    bool ok = e.AExport("", 0);
    // The limit and handler are restored before any ASSERT can return from the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(ok);
    std::string content;
    ASSERT_TRUE(ReadTextFile(path, content));
    // The old file is neither overwritten nor truncated by the failed export.
    EXPECT_EQ(content, "the previous export");
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{"song.wav"});
    RemoveTree(dir);
}

TEST(Export, FreeSpaceComesFromTheFileSystem) {
    Engine e("");
    std::string dir = MakeTempDir();
    int64_t free = e.AGetFree(dir);
    EXPECT_GT(free, 0);
    // A file the export has yet to write is asked about by its folder.
    EXPECT_NEAR(double(e.AGetFree(dir + "song.wav")), double(free), 16.0);
    RemoveTree(dir);
}

TEST(Sources, AWaveFileIsDecodedConvertedAndPlayed) {
    std::string dir = MakeTempDir();
    // Mono at 22.05 kHz: it must come out as 44.1 kHz on both channels, twice as many frames.
    std::vector<int16_t> mono(11025);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = int16_t(6000 * std::sin(2 * M_PI * 220.0 * double(i) / 22050.0));
    ASSERT_TRUE(WriteWave(dir + "voice.wav", mono, 1, 22050));
    Engine e("");
    Unity(e);
    PlayRequest r;
    r.Source = 99;
    r.FileName = dir + "voice.wav";
    r.Track = 0;
    ASSERT_TRUE(e.APlay(r));
    e.AStart(int64_t(1) << 40);
    auto out = RenderPcm(e, 30000, 512);
    int64_t last = -1;
    for (int64_t f = 0; f < 30000; ++f) {
        // Mono is spread equally to both channels.
        ASSERT_EQ(out[size_t(f) * 2], out[size_t(f) * 2 + 1]);
        // The last frame above 100 marks where the converted sound ends; ±40 frames allows for the
        // resampler's tail.
        if (std::abs(out[size_t(f) * 2]) > 100) last = f;
    }
    EXPECT_NEAR(double(last), 22050.0, 40.0);
    RemoveTree(dir);
}

TEST(Sources, TheIntroMusicPlaysItsFileOnTrackZeroFromTheStart) {
    std::string dir = MakeTempDir();
    auto music = Noise(5000, 4000, 9);
    // Written as a plain 16-bit wave despite its extension.
    ASSERT_TRUE(WriteWave(dir + "dintro.zeb", music, 2, 44100));
    Engine e("");
    Unity(e);
    e.AStop();
    e.AMitte(0, 0);
    e.RWaveParam(WaveParam::TrackVolume, 0, 32767);
    PlayRequest intro;
    intro.Track = 0;
    intro.Gain = 256;
    intro.FileName = dir + "dintro.zeb";
    intro.Source = 99;
    intro.Flags = 256;
    ASSERT_TRUE(e.APlay(intro));
    e.AStart(10584000);
    auto out = RenderPcm(e, 6000, 512);
    // Unity, gain 256 and full track volume leave every sample as it was written.
    for (size_t i = 0; i < music.size(); ++i) ASSERT_EQ(out[i], music[i]) << i;
    // Silence right after the file's 5000 frames.
    EXPECT_EQ(out[music.size()], 0);
    // 6000 frames are 60000 / 441 = 136 ms.
    EXPECT_EQ(e.AGetTime(EngineClock::Mix), 6000 * 10 / 441);
    RemoveTree(dir);
}

TEST(Sources, ArchiveEntriesInOtherFormatsPlay) {
    Archive a;
    std::vector<int16_t> mono(3000);
    // A ramp of i x 7 wrapping at 5000, so each sample is easy to tell apart.
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = int16_t(i * 7 % 5000);
    int m = a.Add(mono, 1, 44100);
    // 1500 frames at 22050 Hz become about 3000 at 44.1 kHz. Placed at frame 4000, they should end
    // near 7000.
    int half = a.Add(Noise(1500, 3000), 2, 22050);
    a.Map();
    Engine e("");
    Unity(e);
    ASSERT_TRUE(e.APlay(Piece(a, m, 0, 0, 3000)));
    // Dauer 0, yet the check below expects the whole converted entry to sound.
    ASSERT_TRUE(e.APlay(Piece(a, half, 1, 4000, 0)));
    e.AStart(int64_t(1) << 40);
    auto out = RenderPcm(e, 8000, 512);
    for (size_t i = 0; i < mono.size(); ++i) {
        ASSERT_EQ(out[2 * i], mono[i]);
        ASSERT_EQ(out[2 * i + 1], mono[i]);
    }
    int64_t last = -1;
    for (int64_t f = 4000; f < 8000; ++f)
        if (out[size_t(f) * 2] != 0) last = f;
    EXPECT_NEAR(double(last), 4000 + 3000, 40.0);
}

TEST(Sources, BadRequestsPlayNothingAndAreReported) {
    Archive a;
    int e = a.Add(Noise(1000));
    a.Map();
    std::string dir = MakeTempDir();
    WriteFile(dir + "text.wav", "this is not a wave file at all, just words");
    // A MappedFile that was never opened.
    MappedFile closed;
    auto good = [&] { return Piece(a, e, 0, 0, 1000); };
    struct Case {
        const char* what;
        PlayRequest r;
    };
    std::vector<Case> cases;
    cases.push_back({"no archive", good()});
    cases.back().r.Archive = nullptr;
    cases.push_back({"archive not open", good()});
    cases.back().r.Archive = &closed;
    cases.push_back({"unknown source", good()});
    cases.back().r.Source = 7;
    cases.push_back({"offset past the archive", good()});
    cases.back().r.Offset = int64_t(a.bytes.size()) + 10;
    cases.push_back({"length past the archive", good()});
    // Offset 2 plus the whole archive's length runs 2 bytes past its end.
    cases.back().r.ByteLength = int64_t(a.bytes.size());
    cases.back().r.Offset = 2;
    cases.push_back({"offset not at a wave", good()});
    // The entry begins at offset 0, so offset 100 lands inside its data rather than on a header.
    cases.back().r.Offset = 100;
    cases.back().r.ByteLength = 1000;
    cases.push_back({"negative length", good()});
    cases.back().r.ByteLength = -5;
    cases.push_back({"no such track", good()});
    // Tracks run from 0 to 16, as the 17 in Unity shows, so 17 is out of range.
    cases.back().r.Track = 17;
    cases.push_back({"negative Dauer", good()});
    cases.back().r.Dauer = -4;
    PlayRequest file;
    file.Source = 99;
    file.FileName = dir + "missing.wav";
    cases.push_back({"missing wave file", file});
    file.FileName = dir + "text.wav";
    cases.push_back({"not a wave file", file});
    // Each case gets a fresh engine: APlay must refuse it, and 1200 rendered frames must be
    // silent.
    for (const Case& c : cases) {
        Engine eng("");
        Unity(eng);
        EXPECT_FALSE(eng.APlay(c.r)) << c.what;
        eng.AStart(int64_t(1) << 40);
        auto out = RenderPcm(eng, 1200, 512);
        for (int16_t v : out) ASSERT_EQ(v, 0) << c.what;
    }
    RemoveTree(dir);
}

TEST(Sources, CutShortEntriesPlayWhatTheyHold) {
    // An entry whose data chunk claims more than the entry holds plays the frames it has.
    Archive a;
    int e = a.Add(Noise(1000));
    a.Map();
    Engine eng("");
    Unity(eng);
    PlayRequest r = Piece(a, e, 0, 0, 2000);
    // The header still claims 1000 frames, but the request covers a 44-byte header plus only 500
    // frames.
    r.ByteLength = 44 + 500 * 4;
    ASSERT_TRUE(eng.APlay(r));
    eng.AStart(int64_t(1) << 40);
    auto out = RenderPcm(eng, 1000, 512);
    // Frame 499 is the last one the entry holds, so frame 500 is silent.
    EXPECT_EQ(out[499 * 2], a.entries[0].pcm[499 * 2]);
    EXPECT_EQ(out[500 * 2], 0);
}

}  // namespace
}  // namespace nubo::test
