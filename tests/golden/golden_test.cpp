// Golden renders: small mixes exported through the program's export command and compared sample
// by sample with the expected waves kept beside this file. Any change that alters the sound of a
// mix (placement, cuts, gains, track modes, master volume, tempo conversion, limiter, the 16-bit
// conversion) shows up as the first frame that differs.
//
// The sounds come from integer formulas written here, not from the sound library, so retuning the
// library's recipes leaves these files alone. A deliberate change of the sound regenerates them:
//   NUBO_GOLDEN_UPDATE=1 build-test/tests/test_golden
//
// Tolerance: 1 LSB of 16 bits. The mix is float (gains, sums, the tempo converter, the limiter)
// rounded once to 16 bits; another compiler, its vectorisation or contracted multiply-adds may
// move a value across a rounding boundary, never further. A misplaced piece, a changed gain or a
// different converter moves samples by many LSB.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "arrangement/tracks.h"
#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "dispatch/mix_commands.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "support/fakes.h"
#include "support/programs.h"

namespace nubo {
namespace {

constexpr int kTolerance = 1;  // LSB of 16 bits
constexpr int kBar = 75600;    // frames of one bar at 140
constexpr int kBeat = kBar / 4;

// ---- Sounds: one bar each, stereo, integer arithmetic only (bit-exact on every machine) -------
// Notes fall silent well before the next one: silence costs next to nothing in the FLAC files.

using Frame = std::pair<int, int>;

// Triangle wave of period p frames, amplitude a, at frame i.
int tri(int64_t i, int64_t p, int a) {
    int64_t ph = i % p;
    return int(ph < p / 2 ? -a + 4 * a * ph / p : 3 * a - 4 * a * ph / p);
}
// Rising saw of period p: rich in harmonics up to the top of the band.
int saw(int64_t i, int64_t p, int a) { return int(-a + 2 * a * (i % p) / p); }
// Linear decay from 1024 to `floor` over len frames.
int decay(int64_t pos, int64_t len, int floor) { return int(1024 - (1024 - floor) * std::min(pos, len) / len); }

// Bass: a triangle note on each beat, gone by the half beat; the right channel a quarter period later.
Frame bass(int64_t i) {
    static const int period[4] = {400, 400, 300, 267};
    int p = period[(i / kBeat) % 4];
    int env = decay(i % kBeat, kBeat / 2, 0);
    return {tri(i, p, 9000) * env / 1024, tri(i + p / 4, p, 9000) * env / 1024};
}
// Lead: a saw melody of eight short notes, the right channel detuned by one frame of period.
Frame lead(int64_t i) {
    static const int period[8] = {100, 89, 75, 67, 75, 89, 100, 134};
    int64_t eighth = kBar / 8;
    int p = period[(i / eighth) % 8];
    int env = decay(i % eighth, eighth / 2, 0);
    return {saw(i, p, 6000) * env / 1024, saw(i, p + 1, 6000) * env / 1024};
}
// Hat: noise bursts on every sixteenth, accented on the beat, different noise left and right.
Frame hat(int64_t i) {
    int64_t sixteenth = kBar / 16, pos = i % sixteenth;
    if (pos >= 600) return {0, 0};
    int amp = ((i / sixteenth) % 4 == 0 ? 4000 : 2000) * decay(pos, 600, 0) / 1024;
    uint32_t x = uint32_t(i) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    int l = int(x & 0xFFFF) - 32768, r = int(x >> 16) - 32768;
    return {l * amp / 32768, r * amp / 32768};
}
// Pad: two triangles a fifth apart swelling twice a bar, slightly detuned between the channels.
Frame pad(int64_t i) {
    int64_t half = kBar / 2;
    int env = (1024 - decay(i % half, 2000, 0)) * decay(i % half, half / 2, 0) / 1024;
    return {(tri(i, 300, 4000) + tri(i, 200, 4000)) * env / 1024,
            (tri(i, 301, 4000) + tri(i, 199, 4000)) * env / 1024};
}

enum Sound { Bass = 1, Lead, Hat, Pad };  // sample numbers
Frame (*const kSounds[])(int64_t) = {nullptr, bass, lead, hat, pad};

// ---- The mixes ----------------------------------------------------------------------------

struct Placed {
    int track, tick, sample;
    int volume = 0;  // gain offset: 0 is unity, +8000 about 1.5, -8000 about 0.5
    int cutStart = 0, cutEnd = 0;
};
struct TrackSetting {
    int track, mode, volume;  // mode: 0 both, 1 left only, 2 right only, 3 silent
};
struct Mix {
    const char* name;
    int tempo, master;
    std::vector<TrackSetting> tracks;
    std::vector<Placed> placed;
};

const Mix kMixes[] = {
    // Six tracks with their gains and modes (one of them silent), loud enough that the limiter
    // works on the peaks.
    {"tracks", 140, 32000,
     {{0, 0, 32767}, {1, 1, 26800}, {2, 2, 20000}, {3, 3, 32767}, {4, 0, 12000}, {5, 0, 30000}},
     {{0, 0, Bass, 16000}, {1, 0, Lead, 8000}, {2, 0, Hat, -4000}, {3, 0, Pad}, {4, 0, Pad, 2000},
      {5, 64, Lead, 12000, 0, 64}}},
    // Another tempo: the whole mix goes through the tempo converter.
    {"tempo", 155, 26214,
     {{0, 0, 26800}, {1, 0, 26800}, {2, 0, 26800}, {6, 2, 30000}},
     {{0, 0, Bass}, {1, 0, Lead, 3000}, {2, 0, Hat}, {6, 32, Pad, 0, 0, 32}}},
    // Cuts: skipped starts (odd ticks fall between frames), cut ends, a piece cut short by the
    // next one on its track, at a lower master volume.
    {"cuts", 140, 20000,
     {{0, 0, 32767}, {1, 0, 32767}, {2, 0, 32767}, {3, 0, 32767}},
     {{0, 0, Bass, 0, 13, 16}, {1, 0, Lead}, {1, 72, Lead, 4000, 24, 72}, {2, 8, Hat, 0, 40, 40},
      {3, 48, Pad, -2000, 5, 51}}},
};

// ---- Rendering through the export command -------------------------------------------------

struct Wave {
    std::vector<int16_t> pcm;  // interleaved stereo
    int rate = 0, channels = 0;
    int64_t Frames() const { return channels ? int64_t(pcm.size()) / channels : 0; }
};

Wave readWave(const std::string& path) {
    Wave w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return w;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.pcm.resize(size_t(info.frames) * size_t(info.channels));
    w.pcm.resize(size_t(sf_readf_short(f, w.pcm.data(), info.frames)) * size_t(info.channels));
    sf_close(f);
    return w;
}

// The expected waves are stored as 16-bit FLAC: lossless, and a third of the size of a plain wave.
bool writeFlac(const std::string& path, const Wave& w) {
    SF_INFO info{};
    info.samplerate = w.rate;
    info.channels = w.channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    double level = 1.0;  // the smallest file: these are written once and read often
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    sf_count_t written = sf_writef_short(f, w.pcm.data(), w.Frames());
    return sf_close(f) == 0 && written == w.Frames();
}

std::vector<uint8_t> archiveOfSounds(std::vector<int64_t>& offsets) {
    std::vector<uint8_t> bytes;
    offsets.assign(std::size(kSounds), 0);
    for (int s = Bass; s <= Pad; ++s) {
        offsets[size_t(s)] = int64_t(bytes.size());
        std::vector<uint8_t> h = WaveHeader(int64_t(kBar) * 4);
        bytes.insert(bytes.end(), h.begin(), h.end());
        for (int64_t i = 0; i < kBar; ++i) {
            auto [l, r] = kSounds[s](i);
            for (int v : {l, r}) {
                bytes.push_back(uint8_t(v & 0xFF));
                bytes.push_back(uint8_t((v >> 8) & 0xFF));
            }
        }
    }
    return bytes;
}

// Builds the mix in a fresh program on the real engine and exports it as the user would.
Wave render(const Mix& mix, const std::string& dir) {
    std::vector<int64_t> offsets;
    std::vector<uint8_t> archive = archiveOfSounds(offsets);
    test::WriteFile(dir + "l_demo20", std::string(archive.begin(), archive.end()));

    test::RealEngineProgram real(dir);
    Program& p = real.p;
    if (!p.library.Archives.Files[kMainArchive].Open(dir + "l_demo20")) return {};
    SampleTable& st = p.library.Samples;
    for (int s = Bass; s <= Pad; ++s) {
        st.Source[size_t(s)] = kSourceMain;
        st.Offset[size_t(s)] = int32_t(offsets[size_t(s)]);
        st.ByteLength[size_t(s)] = int32_t(44 + kBar * 4);
        st.Bars[size_t(s)] = 1;
    }
    MixSettings& settings = p.mix.Settings;
    settings.Tempo = mix.tempo;
    for (const TrackSetting& t : mix.tracks) {
        settings.Pan[size_t(t.track)] = int16_t(t.mode);
        settings.TrackVolume[size_t(t.track)] = int16_t(t.volume);
    }
    for (const Placed& s : mix.placed) {
        int i = PlaceSample(p, s.track, s.tick, s.sample);
        if (i < 0) return {};
        PlacedSample& placed = p.arrangement.Tracks[size_t(s.track)].Events[size_t(i)];
        placed.Volume = int16_t(s.volume);
        placed.CutStart = s.cutStart;
        placed.CutEnd = s.cutEnd;
    }
    real.engine.ALautSet(mix.master);  // as the master volume slider sets it
    p.start.EngineReady = 1;

    real.dialogs.ScriptedFiles.push_back({dir + "render", "", "", false});
    ExportWaveCommand(p);
    while (p.transport.Playing) PlayUpdate(p, PlayPhase::Regular);
    p.library.Archives.Files[kMainArchive].Close();
    if (!p.transport.ExportSucceeded) return {};
    return readWave(dir + "render.wav");
}

// Empty when the waves agree within the tolerance, else where and how they first differ.
std::string compare(const Wave& got, const Wave& want) {
    if (got.rate != want.rate || got.channels != want.channels)
        return "format " + std::to_string(got.rate) + " Hz x" + std::to_string(got.channels) + ", expected " +
               std::to_string(want.rate) + " Hz x" + std::to_string(want.channels);
    size_t n = std::min(got.pcm.size(), want.pcm.size());
    size_t first = n, differing = 0;
    int largest = 0;
    for (size_t i = 0; i < n; ++i) {
        int d = std::abs(int(got.pcm[i]) - int(want.pcm[i]));
        if (d <= kTolerance) continue;
        if (first == n) first = i;
        ++differing;
        largest = std::max(largest, d);
    }
    std::string what;
    if (first < n) {
        int64_t frame = int64_t(first) / got.channels;
        what = "first differing frame " + std::to_string(frame) + " (" + std::to_string(frame * 1000 / got.rate) +
               " ms), channel " + (first % 2 ? "R" : "L") + ": rendered " + std::to_string(got.pcm[first]) +
               ", expected " + std::to_string(want.pcm[first]) + ", tolerance +-" + std::to_string(kTolerance) +
               " LSB; " + std::to_string(differing) + " samples differ, by up to " + std::to_string(largest);
    }
    if (got.pcm.size() != want.pcm.size())
        what += (what.empty() ? "" : "; ") + std::string("length ") + std::to_string(got.Frames()) +
                " frames, expected " + std::to_string(want.Frames());
    return what;
}

// The comparison itself: a check that passes everything would make every golden render worthless.
TEST(GoldenCompare, NamesTheFirstSampleBeyondTheTolerance) {
    Wave want;
    want.rate = 44100;
    want.channels = 2;
    for (int i = 0; i < 200; ++i) want.pcm.push_back(int16_t(i * 37 - 3000));
    struct Case {
        size_t sample;  // where the rendered wave differs
        int by;
        const char* says;  // "" when within the tolerance
    };
    const Case cases[] = {
        {0, 1, ""},
        {77, -1, ""},
        {11, 2, "first differing frame 5 (0 ms), channel R: rendered -2591, expected -2593"},
        {40, -900, "first differing frame 20 (0 ms), channel L: rendered -2420, expected -1520"},
    };
    for (const Case& c : cases) {
        Wave got = want;
        got.pcm[c.sample] = int16_t(got.pcm[c.sample] + c.by);
        got.pcm[c.sample + 50] = int16_t(got.pcm[c.sample + 50] + c.by);  // a later one is not the first
        std::string diff = compare(got, want);
        if (*c.says == 0) {
            EXPECT_EQ(diff, "") << "sample " << c.sample;
        } else {
            EXPECT_NE(diff.find(c.says), std::string::npos) << diff;
            EXPECT_NE(diff.find("2 samples differ"), std::string::npos) << diff;
        }
    }
    Wave shorter = want;
    shorter.pcm.resize(100);
    EXPECT_NE(compare(shorter, want).find("length 50 frames, expected 100"), std::string::npos);
}

void PrintTo(const Mix& mix, std::ostream* os) { *os << mix.name; }

class GoldenRenders : public testing::TestWithParam<Mix> {};

TEST_P(GoldenRenders, SoundsAsRecorded) {
    const Mix& mix = GetParam();
    const char* update = std::getenv("NUBO_GOLDEN_UPDATE");
    std::string expected = std::string(NUBO_SOURCE_DIR) + "/tests/golden/" + mix.name + ".flac";
    std::string dir = test::MakeTempDir();
    Wave got = render(mix, dir);
    ASSERT_EQ(got.channels, 2) << "the export of \"" << mix.name << "\" failed";
    // A mix that renders silence would make a worthless expectation.
    int peak = 0;
    for (int16_t v : got.pcm) peak = std::max(peak, std::abs(int(v)));
    ASSERT_GT(peak, 1000);

    if (update && std::string(update) == "1") {
        ASSERT_TRUE(writeFlac(expected, got)) << "cannot write " << expected;
        std::printf("wrote %s (%lld frames, peak %d)\n", expected.c_str(), (long long)got.Frames(), peak);
    } else {
        Wave want = readWave(expected);
        ASSERT_EQ(want.channels, 2) << "cannot read " << expected << "; NUBO_GOLDEN_UPDATE=1 test_golden makes it";
        std::string diff = compare(got, want);
        if (!diff.empty()) {
            // Keep the render beside the build for listening to or comparing by hand.
            std::string kept = std::string(NUBO_BINARY_DIR) + "/golden-" + mix.name + ".wav";
            std::error_code ec;
            std::filesystem::copy_file(dir + "render.wav", kept, std::filesystem::copy_options::overwrite_existing, ec);
            ADD_FAILURE() << "mix \"" << mix.name << "\" sounds different from " << expected << ": " << diff
                          << "\n  the render is kept as " << kept
                          << "\n  if the change is meant, NUBO_GOLDEN_UPDATE=1 test_golden rewrites the expected wave";
        }
    }
    test::RemoveTree(dir);
}

// Export equal to playback needs the same bytes every time: the mix rendered again, on several
// threads at once (each render then gets a different share of a busy machine, so the transport
// queues more or less at a time), and on a thread left flushing denormals to zero, gives the
// first render's bytes exactly.
void expectTheSameBytesEveryTime(const Mix& mix) {
    auto renderIn = [&](const std::string& dir) {
        Wave w = render(mix, dir);
        test::RemoveTree(dir);
        return w;
    };
    const Wave first = renderIn(test::MakeTempDir());
    ASSERT_EQ(first.channels, 2) << "the export of \"" << mix.name << "\" failed";

    struct Run {
        std::string how;
        Wave wave;
    };
    std::vector<Run> runs;
    runs.push_back({"again", renderIn(test::MakeTempDir())});
    constexpr int kParallel = 4;
    std::vector<std::string> dirs;
    for (int i = 0; i < kParallel + 1; ++i) dirs.push_back(test::MakeTempDir());
    std::vector<Wave> waves(kParallel + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kParallel; ++i) threads.emplace_back([&, i] { waves[size_t(i)] = renderIn(dirs[size_t(i)]); });
    threads.emplace_back([&] {
#if defined(__x86_64__) || defined(__i386__)
        // Flush to zero and denormals are zero: what a library built with -ffast-math turns on as it
        // loads. (The program's own arithmetic counts on rounding to nearest, as every library does.)
        _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
        waves[kParallel] = renderIn(dirs[kParallel]);
    });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kParallel; ++i)
        runs.push_back({"on thread " + std::to_string(i + 1) + " of " + std::to_string(kParallel), waves[size_t(i)]});
    runs.push_back({"on a thread in another floating-point environment", waves[kParallel]});

    for (const Run& r : runs) {
        ASSERT_EQ(r.wave.channels, 2) << r.how << ": the export failed";
        EXPECT_EQ(r.wave.pcm.size(), first.pcm.size()) << r.how;
        size_t n = std::min(r.wave.pcm.size(), first.pcm.size()), differing = 0, at = n;
        for (size_t i = 0; i < n; ++i)
            if (r.wave.pcm[i] != first.pcm[i]) {
                if (at == n) at = i;
                ++differing;
            }
        if (differing > 0)
            ADD_FAILURE() << "mix \"" << mix.name << "\" rendered " << r.how << " differs from the first render in "
                          << differing << " samples, first at frame " << at / 2 << ": " << r.wave.pcm[at]
                          << " instead of " << first.pcm[at];
    }
}

TEST_P(GoldenRenders, EveryRenderGivesTheSameBytes) { expectTheSameBytesEveryTime(GetParam()); }

// A longer song whose pieces start at different ticks on each track, so that pieces queued at
// different moments overlap: its export takes many rounds of the transport.
TEST(GoldenRepeat, ALongSongGivesTheSameBytesEveryTime) {
    Mix song{"long", 140, 30000, {}, {}};
    for (int track = 0; track < 8; ++track) {
        song.tracks.push_back({track, track % 3 == 2 ? 1 : 0, 21000 + 1500 * track});
        for (int bar = track % 3; bar < 40; bar += 1 + track % 2)
            song.placed.push_back({track, bar * 128 + track * 13, Bass + track % 4, 1000 * track - 3000});
    }
    expectTheSameBytesEveryTime(song);
}

INSTANTIATE_TEST_SUITE_P(Mixes, GoldenRenders, testing::ValuesIn(kMixes),
                         [](const testing::TestParamInfo<Mix>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nubo
