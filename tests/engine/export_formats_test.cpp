// Export formats and loudness: every format reads back through libsndfile at the right length,
// pitch and level with its tags (a wave keeps its plain header, without); the loudness meter agrees with the standard's reference and the
// normalisation gain respects the true-peak ceiling.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/export_writer.h"
#include "engine/audio/loudness.h"
#include "engine_fixture.h"

namespace nubo::test {
namespace {

// Stereo sine, the same on both channels.
std::vector<float> Sine(double hz, double amplitude, int64_t frames, int rate = 44100) {
    std::vector<float> lr(size_t(frames) * 2);
    // Frame i writes the same value to samples 2i and 2i+1, so both channels carry an identical
    // sine.
    for (int64_t i = 0; i < frames; ++i)
        lr[size_t(2 * i)] = lr[size_t(2 * i + 1)] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / rate));
    return lr;
}

// Feeds the writer in blocks of `block` frames, with a shorter last block: 88533 frames in blocks
// of 1000 end with one of 533. It returns false at the first refused write and skips the rest.
bool WriteAll(ExportWriter& w, const std::vector<float>& lr, int block) {
    const int64_t frames = int64_t(lr.size() / 2);
    for (int64_t at = 0; at < frames; at += block)
        if (!w.WriteFloat(lr.data() + 2 * at, std::min<int64_t>(block, frames - at))) return false;
    return true;
}

// What Read got from a file: rate stays 0, lr empty and tags empty when libsndfile cannot open it.
struct ReadBack {
    int rate = 0;
    std::vector<float> lr;
    std::string title, artist;
};

// Decodes the whole file into interleaved floats and picks up the title and artist tags when the
// file has them.
ReadBack Read(const std::string& path) {
    ReadBack r;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return r;
    r.rate = info.samplerate;
    if (const char* s = sf_get_string(f, SF_STR_TITLE)) r.title = s;
    if (const char* s = sf_get_string(f, SF_STR_ARTIST)) r.artist = s;
    // The 8192 floats hold exactly 4096 two-channel frames, and n * 2 samples are appended per
    // read, so this reads stereo files.
    std::vector<float> buf(8192);
    sf_count_t n;
    while ((n = sf_readf_float(f, buf.data(), 4096)) > 0) r.lr.insert(r.lr.end(), buf.begin(), buf.begin() + n * 2);
    sf_close(f);
    return r;
}

// Indices count samples, not frames. The result is the root mean square of x[from, to), so `to`
// must exceed `from`.
double Rms(const std::vector<float>& x, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
    return std::sqrt(s / double(to - from));
}

TEST(ExportFormats, EachReadsBackAtLengthPitchLevelAndTags) {
    struct Case {
        const char* name;
        bool wave24;
        int rate;
        int64_t padding;  // frames a coder may add or take at the ends
        double levelDb;   // tolerance of the level
    };
    // The extension picks each format, and G.MP3 checks that an upper-case one works too. Opus
    // reads back at 48 kHz, so its expected length is scaled by the rate.
    const Case cases[] = {
        {"a.wav", false, 44100, 0, 0.01},  {"b.wav", true, 44100, 0, 0.01},    {"c.flac", false, 44100, 0, 0.01},
        {"d.ogg", false, 44100, 0, 0.3},   {"e.opus", false, 48000, 1200, 0.3}, {"f.mp3", false, 44100, 2400, 0.3},
        {"G.MP3", false, 44100, 2400, 0.3},
    };
    // 88533 frames, so WriteAll ends on a part block.
    const int64_t frames = 2 * 44100 + 333;
    const std::vector<float> sine = Sine(440.0, 0.5, frames);
    const std::string dir = MakeTempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportOptions o;
        o.wave24 = c.wave24;
        o.title = "Night Drive";
        o.artist = "Ana Lüders";
        ExportWriter w;
        ASSERT_TRUE(w.Open(dir + c.name, frames, FileAccess::Shared, o));
        ASSERT_TRUE(WriteAll(w, sine, 1000));
        ASSERT_TRUE(w.Commit());
        ReadBack r = Read(dir + c.name);
        EXPECT_EQ(r.rate, c.rate);
        // For Opus: 88533 x 48000 / 44100 = 96362.4, which rounds to 96362 frames.
        const int64_t expect = std::llround(double(frames) * c.rate / 44100.0);
        EXPECT_NEAR(double(r.lr.size() / 2), double(expect), double(c.padding));
        // Guards the window measurements below against a nearly empty read.
        ASSERT_GT(r.lr.size(), size_t(44100));
        // Away from the coders' ramps at the ends.
        const size_t a = 2 * 8192, b = size_t(2 * 8192 + 2 * 32768);
        EXPECT_NEAR(PeakHz(Left(r.lr, 8192, 8192 + 32768), c.rate), 440.0, 1.0);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2) = 0.354, so a ratio of 0 dB means
        // the level came through unchanged.
        EXPECT_NEAR(20 * std::log10(Rms(r.lr, a, b) / (0.5 / std::sqrt(2.0))), 0.0, c.levelDb);
        const bool wave = std::string(c.name).find(".wav") != std::string::npos;
        EXPECT_EQ(r.title, wave ? "" : "Night Drive");
        EXPECT_EQ(r.artist, wave ? "" : "Ana Lüders");
    }
    // The lossless ones hold exactly the rounded samples: 16 bits as every export rounds them.
    std::vector<int16_t> pcm(sine.size());
    // ToPcm16 rounds the floats to 16 bits, the reference for a.wav and c.flac.
    ToPcm16(sine.data(), pcm.data(), pcm.size());
    EXPECT_EQ(ReadWave(dir + "a.wav"), pcm);
    // A 44-byte header plus 2 bytes per sample: 88533 x 2 x 2 = 354132 bytes of data.
    EXPECT_EQ(std::filesystem::file_size(dir + "a.wav"), 44 + pcm.size() * 2);
    SF_INFO info{};
    SNDFILE* f = sf_open((dir + "c.flac").c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    std::vector<int16_t> flac(size_t(info.frames) * 2);
    // The FLAC read returns exactly the written frame count, with no coder padding.
    EXPECT_EQ(sf_readf_short(f, flac.data(), info.frames), frames);
    sf_close(f);
    EXPECT_EQ(flac, pcm);
    f = sf_open((dir + "b.wav").c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    std::vector<int32_t> wide(size_t(info.frames) * 2);
    sf_readf_int(f, wide.data(), info.frames);
    sf_close(f);
    // Every 997th sample is checked across both channels. libsndfile returns 24-bit data shifted
    // into the top of an int, so dividing by 256 gives the 24-bit value, compared with the sine
    // scaled by 2^23.
    for (size_t i = 0; i < wide.size(); i += 997)
        EXPECT_EQ(wide[i] / 256, int32_t(std::nearbyint(double(sine[i]) * 8388608.0))) << i;
    RemoveTree(dir);
}

TEST(ExportFormats, ExtensionChoosesTheFormat) {
    // Only the last path component counts, in any case. "a.flac/x" has no extension, and "-", a
    // bare name and an unknown ".aiff" all fall back to 16-bit wave.
    const std::pair<const char*, ExportFormat> cases[] = {
        {"x.wav", ExportFormat::Wav16}, {"x.FLAC", ExportFormat::Flac}, {"x.ogg", ExportFormat::Vorbis},
        {"x.oga", ExportFormat::Vorbis}, {"x.opus", ExportFormat::Opus}, {"dir/x.Mp3", ExportFormat::Mp3},
        {"x", ExportFormat::Wav16},      {"a.flac/x", ExportFormat::Wav16}, {"-", ExportFormat::Wav16},
        {"x.aiff", ExportFormat::Wav16},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(ExportFormatOf(name), format) << name;
}

// With measureOnly, Open, writing and Commit leave neither the target nor a temporary, yet
// Measured still holds the loudness.
TEST(ExportFormats, MeasuringWritesNoFileAndAGainIsApplied) {
    const std::string dir = MakeTempDir();
    const std::vector<float> sine = Sine(1000.0, 0.1, 44100 * 5);
    ExportOptions measure;
    measure.measureOnly = true;
    ExportWriter w;
    ASSERT_TRUE(w.Open(dir + "m.wav", 44100 * 5, FileAccess::Shared, measure));
    ASSERT_TRUE(WriteAll(w, sine, 4096));
    ASSERT_TRUE(w.Commit());
    EXPECT_FALSE(std::filesystem::exists(dir + "m.wav"));
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no temporary either";
    const Loudness before = w.Measured();
    ASSERT_TRUE(before.valid);

    ExportOptions louder;
    // The reference sine reads -20 LUFS with a true peak of -20 dBTP. Gain to -14 is therefore +6
    // dB, and the peak then reaches -14, well under the -1 ceiling.
    louder.gainDb = NormalizeGain(before, -14.0, -1.0);
    ASSERT_TRUE(w.Open(dir + "n.flac", 44100 * 5, FileAccess::Shared, louder));
    // A different block size than the measuring pass, so the result cannot depend on how the
    // samples are split.
    ASSERT_TRUE(WriteAll(w, sine, 777));
    ASSERT_TRUE(w.Commit());
    // Measured after a gained write reports the loudness of what was written, gain included.
    EXPECT_NEAR(w.Measured().integrated, -14.0, 0.1);
    // Read back and measured afresh: the file holds what was measured.
    ReadBack r = Read(dir + "n.flac");
    LoudnessMeter m;
    m.Start();
    m.Add(r.lr.data(), int64_t(r.lr.size() / 2));
    EXPECT_NEAR(m.Result().integrated, -14.0, 0.1);
    RemoveTree(dir);
}

// The standard's reference: a 1 kHz sine at -20 dBFS on both channels reads -20 LUFS; its true
// peak is its sample peak; silence has no loudness.
TEST(Loudness, ReadsTheReferenceSineAndSilence) {
    const std::vector<float> sine = Sine(1000.0, 0.1, 44100 * 10);
    LoudnessMeter m;
    m.Start();
    // The meter gets blocks of 1234 frames: 441000 frames are 357 full blocks and a last one of
    // 462.
    for (size_t at = 0; at < sine.size(); at += 2 * 1234)
        m.Add(sine.data() + at, int64_t(std::min<size_t>(2 * 1234, sine.size() - at) / 2));
    Loudness l = m.Result();
    ASSERT_TRUE(l.valid);
    EXPECT_NEAR(l.integrated, -20.0, 0.1);
    EXPECT_NEAR(l.truePeak, -20.0, 0.1);
    // A steady sine has no loudness range.
    EXPECT_NEAR(l.range, 0.0, 0.1);
    EXPECT_EQ(LoudnessText(l).substr(0, 10), "-20.0 LUFS");

    m.Start();
    // Four seconds of zeros: 44100 x 4 frames, twice as many floats.
    std::vector<float> quiet(44100 * 2 * 4, 0.0f);
    m.Add(quiet.data(), 44100 * 4);
    l = m.Result();
    EXPECT_FALSE(std::isfinite(l.integrated));
    EXPECT_EQ(LoudnessText(l), "silent");
    // With no finite loudness there is nothing to normalise, so the gain is 0.
    EXPECT_EQ(NormalizeGain(l, -14.0, -1.0), 0.0);
}

TEST(Loudness, NormalizeGainKeepsTheCeiling) {
    struct Case {
        double integrated, truePeak, target, ceiling, gain;
    };
    // The gain is target minus integrated, capped so that truePeak plus gain stays at or under the
    // ceiling. Case two: +6 would take -4 to +2, so it is held to -1 - (-4) = 3.
    const Case cases[] = {
        {-20, -10, -14, -1, 6},    // room enough: the target
        {-20, -4, -14, -1, 3},     // the peak would pass the ceiling: less
        {-8, 0.5, -14, -1, -6},    // too loud: down to the target
        {-23, -30, -23, -1, 0},    // already there
    };
    for (const Case& c : cases) {
        Loudness l;
        l.valid = true;
        l.integrated = c.integrated;
        l.truePeak = c.truePeak;
        // The expected gains are whole numbers, so the comparison is exact to within a few ulps.
        EXPECT_DOUBLE_EQ(NormalizeGain(l, c.target, c.ceiling), c.gain) << c.integrated << " " << c.truePeak;
    }
}

}  // namespace
}  // namespace nubo::test
