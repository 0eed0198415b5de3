// Checks over the sound library the build generated (the fixture library under `make test`, the
// full one under `make`): every record points inside its archive, lengths match the bars, and the
// loops are music a user can loop: not silent, not clipped, no click at the loop point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "library/archives.h"
#include "library/library_file.h"
#include "library/sorting.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// NUBO_TEST_TREE points the checks at another generated tree (for example a full library).
const std::string kRoot = std::string(std::getenv("NUBO_TEST_TREE") ? std::getenv("NUBO_TEST_TREE") : NUBO_TREE_DIR) + "/nubo/";

// Points a test program at the generated tree and runs the start-up loading steps in order: number
// ranges, library records, import order, display order and pixel widths. It then opens the
// l_demo20 archive. WindowsDir is a folder under the test's own directory, so LoadZEBs finds no
// user copy there and reads the generated file.
struct Loaded {
    test::TestProgram t;
    Loaded() {
        t->start.RootDir = kRoot;
        t->start.SampleDir = kRoot + "zeb/";
        t->start.WindowsDir = t.dir + "no-user-copy/";
        SetNumberRanges(*t);
        LoadZEBs(*t);
        RebuildImportOrder(*t);
        sorting(*t, false);
        SetPixelWidths(*t);
        OpenArchives(*t, kRoot + "zeb/l_demo20", "");
    }
};

// rmsDb is the level against full scale 32768. peak is the largest sample magnitude. seamJump is
// the largest step from the last frame back to the first. localJump is the largest step within the
// first and the last 255 frames.
struct LoopSound {
    double rmsDb, peak;
    double seamJump, localJump;
};

// Reads pcm as interleaved 16-bit stereo, 4 bytes per frame. One bar of 302400 bytes gives 75600
// frames, that is 151200 samples.
LoopSound Measure(const WaveData& w) {
    const int16_t* s = reinterpret_cast<const int16_t*>(w.pcm);
    int64_t frames = w.bytes / 4;
    double sum = 0, peak = 0;
    for (int64_t i = 0; i < frames * 2; ++i) {
        sum += double(s[i]) * s[i];
        peak = std::max(peak, std::fabs(double(s[i])));
    }
    LoopSound m{};
    // The 1e-12 keeps log10 finite on all-zero data: silence measures about -240 dB.
    m.rmsDb = 20 * std::log10(std::sqrt(sum / double(frames * 2)) / 32768.0 + 1e-12);
    m.peak = peak;
    // The step from the last frame to the first, against the steepest steps just before and after.
    for (int c = 0; c < 2; ++c) {
        m.seamJump = std::max(m.seamJump, std::fabs(double(s[c]) - s[(frames - 1) * 2 + c]));
        // Example with 75600 frames: i = 1 compares frames 0 and 1, then frames 75598 and 75599. i
        // = 255 compares frames 254 and 255, then frames 75344 and 75345.
        for (int64_t i = 1; i < 256 && i < frames; ++i) {
            m.localJump = std::max(m.localJump, std::fabs(double(s[i * 2 + c]) - s[(i - 1) * 2 + c]));
            int64_t j = frames - i;
            m.localJump = std::max(m.localJump, std::fabs(double(s[j * 2 + c]) - s[(j - 1) * 2 + c]));
        }
    }
    return m;
}

// Walks every slot and skips those with source 0, so only filled slots are checked and counted.
TEST(GeneratedLibrary, EveryRecordIsALoopInsideItsArchive) {
    Loaded l;
    Program& p = *l.t;
    const SampleTable& t = p.library.Samples;
    Engine engine("");
    std::map<int, int> perGroup;
    int count = 0;
    for (int n = 0; n < kSampleSlots; ++n) {
        size_t i = size_t(n);
        if (t.Source[i] == 0) continue;
        ++count;
        std::string what = std::to_string(n) + " " + t.Name[i] + " / " + t.Name2[i];
        EXPECT_FALSE(t.Name[i].empty() || t.Name2[i].empty()) << what;
        EXPECT_TRUE(InGruppe(p, n, 0) || InGruppe(p, n, 3) || InGruppe(p, n, 4)) << what;
        // Every sample of group 3 must also be in group 10.
        if (InGruppe(p, n, 3)) {
            EXPECT_TRUE(InGruppe(p, n, 10)) << what << ": pack samples lie in pack 1";
        }
        int g = t.SoundGroup[i];
        // Example: a sound group of 10, 11, 0 or 19 fails here.
        EXPECT_TRUE(g >= 1 && g <= 18 && g != 10 && g != 11) << what << ": groups 10 and 11 are the user's";
        perGroup[g]++;
        int bars = t.Bars[i];
        EXPECT_TRUE(bars == 1 || bars == 2 || bars == 4 || bars == 8) << what;
        const MappedFile* a = ArchiveFor(p, t.Source[i]);
        ASSERT_NE(a, nullptr) << what << ": archive of source " << t.Source[i] << " not open";
        ASSERT_GE(t.Offset[i], 1) << what;
        // The record must end within the archive. Offset 16 with length 302444 needs an archive of
        // at least 302460 bytes.
        ASSERT_LE(int64_t(t.Offset[i]) + t.ByteLength[i], int64_t(a->Size())) << what;
        WaveData w = FindWaveData(a->Data(), a->Size(), t.Offset[i], t.ByteLength[i]);
        ASSERT_TRUE(w.valid()) << what;
        EXPECT_EQ(w.channels, 2) << what;
        EXPECT_EQ(w.sampleRate, 44100) << what;
        // 302400 bytes per bar: 2 bars make 604800, 8 bars 2419200.
        EXPECT_EQ(w.bytes, int64_t(bars) * 302400) << what;
        // The record's length is the data length plus 44 bytes.
        EXPECT_EQ(t.ByteLength[i], w.bytes + 44) << what;
        // The engine's own length for the record must agree with the parsed data.
        EXPECT_EQ(engine.BWaveDauer(a, t.Offset[i]), w.bytes) << what;

        LoopSound m = Measure(w);
        EXPECT_GT(m.rmsDb, -30) << what << ": silent";
        EXPECT_LT(m.rmsDb, -14) << what << ": too loud against the others";
        EXPECT_LT(m.peak, 32000) << what << ": clips";
        // The step across the loop may be at most 1.5 times the steepest nearby step plus 64. With
        // localJump 1000 the seam may jump up to 1564.
        EXPECT_LE(m.seamJump, 1.5 * m.localJump + 64) << what << ": click at the loop point";
    }
    // More than 100 samples means the full library, which needs 20 per group; the fixture needs 1.
    // Groups that hold no sample appear in perGroup as 0 and fail.
    EXPECT_GE(count, 12);
    for (int g : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
        // The fixture has a few loops per group, the full library at least 20.
        EXPECT_GE(perGroup[g], count > 100 ? 20 : 1) << "group " << g;
    }
    // The start-up order lists every sample once.
    EXPECT_EQ(p.library.GroupListEnd[18], count);
    // DisplayOrder uses positions 1 to count. A set of that size shows that no sample appears
    // twice.
    std::set<int> listed;
    for (int k = 1; k <= count; ++k) listed.insert(p.library.DisplayOrder[size_t(k)]);
    EXPECT_EQ(int(listed.size()), count);
}

// Each sound must decode as 44100 Hz stereo with a peak above 3000, so it is neither broken nor
// near silent.
TEST(GeneratedLibrary, SoundFilesOfTheProgram) {
    for (const char* name : {"metro.zeb", "dintro.zeb", "logo.wav"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(kRoot + "nubo/" + name, bytes)) << name;
        WaveData w = FindWaveData(bytes.data(), bytes.size(), 0);
        ASSERT_TRUE(w.valid()) << name;
        EXPECT_EQ(w.sampleRate, 44100) << name;
        EXPECT_EQ(w.channels, 2) << name;
        EXPECT_GT(Measure(w).peak, 3000) << name;
    }
    Engine e("");
    // 24 × 44100 × 4 = 4233600 bytes, 24 seconds of 16-bit stereo.
    EXPECT_GE(e.AWaveDauer(kRoot + "nubo/dintro.zeb"), 24 * 44100 * 4);  // the intro runs 24.6 s
}

// The list holds entries of three lines. The first line is a file under zeb/ that must decode, the
// second line has at least 5 characters, and the third has at least 4, its second character being
// a group from 0 to 3.
TEST(GeneratedLibrary, HyperSoundListNamesExistingSounds) {
    std::string text;
    ASSERT_TRUE(ReadTextFile(kRoot + "nubo/hypsound", text));
    std::vector<std::string> lines;
    size_t pos = 0;
    // A last line without a line end is still taken, and a final line end adds no empty line.
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        lines.push_back(text.substr(pos, eol - pos));
        pos = eol == std::string::npos ? text.size() : eol + 1;
    }
    ASSERT_EQ(lines.size() % 3, 0u);
    std::set<char> groups;
    for (size_t k = 0; k + 2 < lines.size(); k += 3) {
        const std::string& file = lines[k];
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(kRoot + "zeb/" + file, bytes)) << file;
        EXPECT_TRUE(FindWaveData(bytes.data(), bytes.size(), 0).valid()) << file;
        ASSERT_GE(lines[k + 1].size(), 5u) << file;
        ASSERT_GE(lines[k + 2].size(), 4u) << file;
        char g = lines[k + 2][1];
        EXPECT_TRUE(g >= '0' && g <= '3') << file;
        groups.insert(g);
    }
    // A list of more than 20 entries is taken for the full one: it must hold at least 60 entries
    // and use all four groups.
    if (lines.size() / 3 > 20) {
        EXPECT_GE(lines.size() / 3, 60u);
        EXPECT_EQ(groups.size(), 4u);
    }
}

}  // namespace
}  // namespace nubo
