#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "arrangement/tracks.h"
#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "library/user_samples.h"
#include "support/fakes.h"

namespace nubo {
namespace {

const NumberRange kRanges[] = {{"", 1, 1999},    {"", 10200, 12999}, {"", 7200, 10199}, {"", 2000, 7199},
                               {"", 13000, 17099}};
const NumberRange kPacks[] = {{"Club", 2000, 3399},  {"Urban", 3400, 3899}, {"Ambient", 3900, 4499},
                              {"Rock", 4500, 5099},  {"Latin", 5100, 5699}, {"Orchestra", 5800, 6499},
                              {"Retro", 6500, 7199}};

struct Fixture : test::TestProgram {
    Fixture() {
        for (int i = 0; i < 5; ++i) p->library.NumberRanges[size_t(i)] = kRanges[i];
        for (int i = 0; i < 7; ++i) p->library.NumberRanges[size_t(10 + i)] = kPacks[i];
        for (int n : {1, 2, 3, 100, 1999, 2100, 4600, 8000, 13000}) {
            p->library.Samples.Source[size_t(n)] = kSourceMain;
            p->library.Samples.Bars[size_t(n)] = n % 3 + 1;
        }
        p->start.Texts[7] = "unreadable";
        p->start.Texts[246] = "missing packs:";
    }
    std::vector<uint8_t> encode(bool plus = false) { return EncodeMix(*p, plus); }
    bool decode(const std::vector<uint8_t>& b, const std::string& base = "") {
        return ReadMixBytes(*p, b.data(), b.size(), base);
    }
    Track& track(int t) { return p->arrangement.Tracks[size_t(t)]; }
};

int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

std::string contents(const std::string& path) {
    std::string text;
    ReadTextFile(path, text);
    return text;
}

// Finds the bytes of (track byte, count, class, first four bytes) of track 0's first entry.
int32_t storedFirstPosition(const std::vector<uint8_t>& b) {
    // Field 14 holds the distance to the end marker; the track blocks follow it.
    size_t end = b.size() - 4;
    for (size_t g = 0; g + 4 <= end; ++g)
        if (size_t(le32(b, g)) == end - g && b[g + 4] == 1) return le32(b, g + 4 + 1 + 4 + 1);
    return 0;
}

TEST(MixFile, ShortFormStoresTheComplementOfThePosition) {
    for (auto [tick, stored] : {std::pair{0, -1}, std::pair{256, -257}}) {
        Fixture f;
        PlaceSample(*f, 0, tick, 1);
        EXPECT_EQ(storedFirstPosition(f.encode()), stored) << "tick " << tick;
    }
    Fixture f;
    PlaceSample(*f, 0, 256, 1);
    f.track(0).Events[0].CutEnd = 8;  // long form: the position as it is
    EXPECT_EQ(storedFirstPosition(f.encode()), 256);
}

TEST(MixFile, PackDigitsFollowTheComposer) {
    Fixture f;
    f->mix.Settings.Composer = "Ann";
    PlaceSample(*f, 0, 0, 2100);
    PlaceSample(*f, 3, 0, 4600);
    std::vector<uint8_t> b = f.encode();
    std::string text(b.begin(), b.end());
    EXPECT_NE(text.find(std::string("Ann\0#SKKENNUNG#:1001000\0\1", 25)), std::string::npos);
}

// Key lock rides after the pack digits, where older readers no longer look: the composer and the
// digits read as before, and a mix without the field (every older one) loads with it off.
TEST(MixFile, KeyLockIsStoredAndReadBackAndOffWithoutTheField) {
    for (bool on : {true, false}) {
        Fixture f;
        f->mix.Settings.Composer = "Ann";
        f->mix.Settings.KeyLock = on;
        PlaceSample(*f, 0, 0, 2100);
        std::vector<uint8_t> b = f.encode();
        std::string text(b.begin(), b.end());
        EXPECT_NE(text.find(std::string("Ann\0#SKKENNUNG#:1000000", 23)), std::string::npos);
        EXPECT_EQ(text.find("#KEYLOCK#") != std::string::npos, on);
        Fixture g;
        g->mix.Settings.KeyLock = !on;
        ASSERT_TRUE(g.decode(b));
        EXPECT_EQ(g->mix.Settings.KeyLock, on);
        EXPECT_EQ(g->mix.Settings.Composer.substr(0, g->mix.Settings.Composer.find('\0')), "Ann");
        EXPECT_TRUE(g.encode() == b) << "saved again unchanged";
    }
}

TEST(MixFile, SaveLoadSaveIsByteIdentical) {
    std::mt19937 rng(7);
    const int samples[] = {1, 2, 3, 100, 1999, 2100, 4600, 13000};
    for (int round = 0; round < 20; ++round) {
        Fixture f;
        f->mix.Settings.Tempo = 120 + int(rng() % 41);
        f->mix.Settings.SongName = "Song " + std::to_string(round);
        f->mix.Settings.Composer = round % 2 ? "" : "Composer";
        f->mix.Settings.TrackVolume[size_t(rng() % 18)] = int16_t(rng() % 32768);
        f->mix.MixExtraTable[3].TextB = "extra";
        f->mix.DrumEffectSwitches[6] = 0xFF;
        for (int i = 0; i < 60; ++i) {
            int t = int(rng() % 16), idx = PlaceSample(*f, t, int(rng() % 20000), samples[rng() % 8]);
            if (idx >= 0 && rng() % 3 == 0) f.track(t).Events[size_t(idx)].Volume = int16_t(int(rng() % 2000) - 1000);
        }
        PlaceSample(*f, 16, 64, 8000);
        std::vector<uint8_t> first = f.encode();
        Fixture g;
        ASSERT_TRUE(g.decode(first)) << "round " << round;
        EXPECT_EQ(g.encode(), first) << "round " << round;
        EXPECT_EQ(g->mix.Settings.Tempo, f->mix.Settings.Tempo);
        EXPECT_EQ(g.track(16).Count, 1);
        EXPECT_TRUE(g.dialogs.Shown.empty());
    }
}

TEST(MixFile, UserSamplesAreStoredOnceAndUnpackedBesideExistingFiles) {
    Fixture f;
    std::string wave = f.dir + "rec.wav";
    test::WriteFile(wave, std::string(44 + 302400, 'w'));
    int no = RegisterUserSample(*f, wave, "My take", "vocal", 0, 7);
    ASSERT_GE(no, 10200);
    for (int bar = 0; bar < 40; ++bar) PlaceSample(*f, 2, bar * 128, no);
    std::vector<uint8_t> b = f.encode(true);
    size_t copies = 0;
    std::string text(b.begin(), b.end());
    for (size_t at = text.find(std::string(20, 'w')); at != std::string::npos; at = text.find(std::string(20, 'w'), at + 302444)) ++copies;
    EXPECT_EQ(copies, 1u);

    // Loading where MIXWAVES already holds a different rec.wav (and rec0.wav) writes rec1.wav.
    Fixture g;
    std::string base = g.dir + "load/";
    test::WriteFile(base + "MIXWAVES/rec.wav", "other");
    test::WriteFile(base + "MIXWAVES/rec0.wav", "other too");
    ASSERT_TRUE(g.decode(b, base));
    ASSERT_EQ(g.track(2).Count, 40);
    int loaded = g.track(2).Events[0].SampleNo;
    EXPECT_EQ(g->library.Samples.FilePath[size_t(loaded)], base + "MIXWAVES/rec1.wav");
    EXPECT_EQ(std::filesystem::file_size(base + "MIXWAVES/rec1.wav"), 44u + 302400u);
}

// Two mixes that each carry their own rec.wav of the same size: the second plays its own sound.
TEST(MixFile, AnUnpackedWaveIsReusedOnlyWhenItsBytesAreTheSame) {
    std::vector<std::vector<uint8_t>> mixes;
    for (char fill : {'a', 'b'}) {
        Fixture f;
        std::string wave = f.dir + "rec.wav";
        test::WriteFile(wave, std::string(44 + 302400, fill));
        int no = RegisterUserSample(*f, wave, "Take", "", 0, 10);
        ASSERT_GE(no, 10200);
        PlaceSample(*f, 0, 0, no);
        mixes.push_back(f.encode(true));
    }
    Fixture g;
    std::string base = g.dir + "load/";
    auto playedBytes = [&] {
        std::string data;
        ReadTextFile(g->library.Samples.FilePath[size_t(g.track(0).Events[0].SampleNo)], data);
        return data;
    };
    ASSERT_TRUE(g.decode(mixes[0], base));
    EXPECT_EQ(playedBytes().back(), 'a');
    ASSERT_TRUE(g.decode(mixes[1], base));
    EXPECT_EQ(playedBytes().back(), 'b');
    ASSERT_TRUE(g.decode(mixes[0], base));  // loading A again finds its own file, writes no third
    EXPECT_EQ(playedBytes().back(), 'a');
    EXPECT_FALSE(FileExists(base + "MIXWAVES/rec1.wav"));
}

// Two user samples whose files share a name (two takes "take.wav" from two folders, or names that
// differ only in case) each play their own sound after a save with wave files and a load.
TEST(MixFile, SameNamedWavesFromTwoFoldersEachKeepTheirOwnSound) {
    struct Case {
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"one/take.wav", "two/take.wav"},
        {"one/Take.wav", "two/take.wav"},
        {"one/Take.wav", "one/take.wav"},
    };
    for (const Case& c : cases) {
        Fixture f;
        int nos[2];
        const char* paths[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            test::WriteFile(f.dir + paths[i], std::string(44 + 302400, i ? 'b' : 'a'));
            // Entered as the library file holds them (entering a file may take a slot of the same
            // path in another case).
            nos[i] = 10200 + i;
            SampleTable& st = f->library.Samples;
            st.Source[size_t(nos[i])] = kSourceFile;
            st.FilePath[size_t(nos[i])] = f.dir + paths[i];
            st.Name[size_t(nos[i])] = std::string("Take ") + "AB"[i];
            st.Bars[size_t(nos[i])] = 1;
            ASSERT_GE(PlaceSample(*f, i, 0, nos[i]), 0);
        }
        std::vector<uint8_t> b = f.encode(true);

        Fixture g;
        std::string base = g.dir + "load/";
        ASSERT_TRUE(g.decode(b, base));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(g.track(i).Count, 1) << paths[i];
            const std::string& played = g->library.Samples.FilePath[size_t(g.track(i).Events[0].SampleNo)];
            std::string data;
            ASSERT_TRUE(ReadTextFile(played, data)) << played;
            EXPECT_EQ(data.back(), "ab"[i]) << c.first << " / " << c.second << ": track " << i << " plays " << played;
            EXPECT_EQ(played.rfind(base + "MIXWAVES/", 0), 0u) << played;
        }
    }
}

// Many takes of one name: each entry plays its own bytes, a wave stored twice (two folders, the
// same bytes) becomes one file, and loading again into the same folder writes nothing new.
TEST(MixFile, ManySameNamedWavesUnpackOnceEachAndAreFoundAgain) {
    constexpr int kWaves = 300, kKinds = 150;  // more than one batch of files written at once
    Fixture f;
    SampleTable& st = f->library.Samples;
    auto bytesOf = [](int i) { return std::string(44, 'h') + "the take numbered " + std::to_string(i % kKinds); };
    for (int i = 0; i < kWaves; ++i) {
        std::string path = f.dir + std::to_string(i) + "/take.wav";
        test::WriteFile(path, bytesOf(i));
        size_t n = size_t(10200 + i);
        st.Source[n] = kSourceFile;
        st.FilePath[n] = path;
        st.Bars[n] = 1;
        ASSERT_GE(PlaceSample(*f, i % 16, (i / 16) * 128, int(n)), 0);
    }
    std::vector<uint8_t> b = f.encode(true);

    Fixture g;
    std::string base = g.dir + "load/";
    std::vector<std::string> firstLoad;
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(g.decode(b, base)) << "load " << load;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base + "MIXWAVES"), {}), kKinds) << "load " << load;
        for (int i = 0; i < kWaves; ++i) {
            const Track& t = g.track(i % 16);
            ASSERT_EQ(t.Count, (kWaves - i % 16 + 15) / 16);
            std::string played = g->library.Samples.FilePath[size_t(t.Events[size_t(i / 16)].SampleNo)];
            EXPECT_EQ(contents(played), bytesOf(i)) << "take " << i << " plays " << played;
            if (load == 0) firstLoad.push_back(played);
            else EXPECT_EQ(played, firstLoad[size_t(i)]) << "take " << i;
        }
    }
}

// A wave that cannot be written (a full disk) is not unpacked and leaves no temporary; the mix
// still loads, and a later load unpacks it.
TEST(MixFile, AWaveThatCannotBeWrittenLeavesNoTemporary) {
    Fixture f;
    test::WriteFile(f.dir + "rec/take.wav", std::string(44 + 302400, 'r'));
    int no = RegisterUserSample(*f, f.dir + "rec/take.wav", "Take", "", 0, 10);
    ASSERT_GE(no, 10200);
    PlaceSample(*f, 0, 0, no);
    PlaceSample(*f, 1, 0, 1);
    std::vector<uint8_t> b = f.encode(true);
    for (const char* step : {"write", "fsync", "rename"}) {
        Fixture g;
        std::string base = g.dir + "load/";
        AtomicFile::FailStepForTest(step, ENOSPC);
        bool loaded = g.decode(b, base);
        AtomicFile::FailStepForTest("", 0);
        EXPECT_TRUE(loaded) << step;
        EXPECT_EQ(g.track(1).Count, 1) << step;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base + "MIXWAVES"), {}), 0) << step;
        ASSERT_TRUE(g.decode(b, base)) << step;
        EXPECT_EQ(contents(base + "MIXWAVES/take.wav"), std::string(44 + 302400, 'r')) << step;
    }
}

// Mixes whose stored wave names the file a little differently from its entries (another case,
// another folder: older writers and other machines) still find the unpacked wave.
TEST(MixFile, AnEntryFindsItsWaveStoredUnderAnotherCaseOrFolder) {
    struct Case {
        const char* stored;  // replaces the path in the wave section (same length)
        const char* says;
    };
    const Case cases[] = {
        {"/rec/take.wav", "the same path"},
        {"/REC/TAKE.WAV", "another case"},
        {"/old/take.wav", "another folder"},
    };
    for (const Case& c : cases) {
        Fixture f;
        test::WriteFile(f.dir + "rec/take.wav", std::string(44 + 302400, 'r'));
        int no = RegisterUserSample(*f, f.dir + "rec/take.wav", "Take", "", 0, 10);
        ASSERT_GE(no, 10200);
        PlaceSample(*f, 0, 0, no);
        std::vector<uint8_t> b = f.encode(true);
        // The wave section's copy of the path is the last one in the file.
        std::string text(b.begin(), b.end()), entry = "/rec/take.wav";
        size_t at = text.rfind(f.dir.substr(0, f.dir.size() - 1) + entry);
        ASSERT_NE(at, std::string::npos);
        at += f.dir.size() - 1;
        std::copy(c.stored, c.stored + entry.size(), b.begin() + ptrdiff_t(at));

        Fixture g;
        std::string base = g.dir + "load/";
        ASSERT_TRUE(g.decode(b, base)) << c.says;
        ASSERT_EQ(g.track(0).Count, 1) << c.says;
        std::string stored = c.stored;
        EXPECT_EQ(g->library.Samples.FilePath[size_t(g.track(0).Events[0].SampleNo)],
                  base + "MIXWAVES/" + stored.substr(stored.rfind('/') + 1))
            << c.says;
    }
}

// A user sample that is now a FIFO (or a folder) is dropped at once, with the message that names
// it; opening it would wait forever.
TEST(MixFile, AUserSampleThatIsNoRegularFileIsDropped) {
    for (bool fifo : {true, false}) {
        Fixture f;
        std::string wave = f.dir + "take.wav";
        test::WriteFile(wave, std::string(44 + 302400, 'w'));
        int no = RegisterUserSample(*f, wave, "Take", "", 0, 10);
        ASSERT_GE(no, 10200);
        PlaceSample(*f, 0, 0, no);
        std::vector<uint8_t> b = f.encode(false);
        std::filesystem::remove(wave);
        if (fifo) ASSERT_EQ(::mkfifo(wave.c_str(), 0600), 0);
        else std::filesystem::create_directories(wave);
        Fixture g;
        g->start.Texts[293] = "cannot be used:";
        ASSERT_TRUE(g.decode(b));
        EXPECT_EQ(g.track(0).Count, 0);
        ASSERT_EQ(g.dialogs.Shown.size(), 1u) << (fifo ? "fifo" : "folder");  // said, not silent
        EXPECT_NE(g.dialogs.Shown[0].text.find("take.wav"), std::string::npos);
    }
}

// A wave file that is there but cannot become a sample (damaged, too short, a rate no sound has)
// is left out with one message naming it; the rest of the mix loads.
TEST(MixFile, AnUnusableUserSampleIsNamedInOneMessage) {
    Fixture f;
    std::string wave = f.dir + "broken take.wav";
    test::WriteFile(wave, std::string(44 + 302400, 'w'));
    int no = RegisterUserSample(*f, wave, "Take", "", 0, 10);
    ASSERT_GE(no, 10200);
    PlaceSample(*f, 0, 0, no);
    PlaceSample(*f, 0, 128, no);
    PlaceSample(*f, 1, 0, 1);
    std::vector<uint8_t> b = f.encode(false);
    test::WriteFile(wave, "RIFF");  // now nothing the engine can measure
    Fixture g;
    g->start.Texts[293] = "cannot be used:";
    ASSERT_TRUE(g.decode(b));
    EXPECT_EQ(g.track(0).Count, 0);
    EXPECT_EQ(g.track(1).Count, 1);
    ASSERT_EQ(g.dialogs.Shown.size(), 1u);
    EXPECT_NE(g.dialogs.Shown[0].text.find("cannot be used:"), std::string::npos);
    EXPECT_NE(g.dialogs.Shown[0].text.find("broken take.wav"), std::string::npos);
}

// A stored wave whose name no file system takes (over 255 bytes) is unpacked under a shorter name.
TEST(MixFile, AStoredWaveWithAnOverlongNameIsUnpackedUnderAShorterOne) {
    Fixture f;
    std::string longName = std::string(150, 'a') + "\xc3\xa9" + std::string(150, 'b') + ".wav";
    f->library.Samples.Source[10200] = kSourceFile;
    f->library.Samples.FilePath[10200] = "/elsewhere/" + longName;
    f->library.Samples.Bars[10200] = 1;
    PlaceSample(*f, 0, 0, 10200);
    std::vector<uint8_t> b = f.encode(true);  // the file is not here: stored with no bytes
    ASSERT_GE(b.size(), 4u);
    b.resize(b.size() - 4);
    const int32_t size = 44 + 302400;
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(size >> (8 * k)));
    b.insert(b.end(), size_t(size), 'w');
    Fixture g;
    std::string base = g.dir + "load/";
    ASSERT_TRUE(g.decode(b, base));
    ASSERT_EQ(g.track(0).Count, 1);
    std::string path = g->library.Samples.FilePath[size_t(g.track(0).Events[0].SampleNo)];
    std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(path.substr(0, base.size()), base);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 4), ".wav");
    EXPECT_EQ(std::filesystem::file_size(path), uintmax_t(size));
}

// Numbers a damaged file may carry, brought to what the program can play or refused.
TEST(MixFile, StoredTempoAndCutsAreChecked) {
    const std::pair<int32_t, int32_t> kTempos[] = {{0, 120}, {-2147483647 - 1, 120}, {2147483647, 160},
                                                   {119, 120}, {137, 137}, {161, 160}};
    for (auto [stored, read] : kTempos) {
        Fixture f;
        f->mix.Settings.Tempo = stored;
        std::vector<uint8_t> b = f.encode();
        Fixture g;
        ASSERT_TRUE(g.decode(b)) << stored;
        EXPECT_EQ(g->mix.Settings.Tempo, read) << stored;
    }
    struct Cut { int32_t start, end; bool kept; };
    const Cut kCuts[] = {{8, 8, true}, {0, 248, true}, {0, 256, false}, {-8, 0, false},
                         {2147483647, 8, false}, {1073741824, 1073741824, false}};
    for (const Cut& c : kCuts) {
        Fixture f;  // sample 2 made two bars long: 256 ticks
        f->library.Samples.Bars[2] = 2;
        PlaceSample(*f, 0, 0, 2);
        f.track(0).Events[0].CutStart = c.start;
        f.track(0).Events[0].CutEnd = c.end;
        std::vector<uint8_t> b = f.encode();
        Fixture g;
        g->library.Samples.Bars[2] = 2;
        ASSERT_TRUE(g.decode(b));
        EXPECT_EQ(g.track(0).Count, c.kept ? 1 : 0) << c.start << " " << c.end;
    }
}

TEST(MixFile, StoredNamesNeverLeaveTheirFolder) {
    for (auto [stored, name] : {std::pair<std::string, std::string>{"../../etc/passwd", "passwd"},
                                {"c:\\music\\take.wav", "take.wav"}, {"..", "wave.wav"}, {"a\x01" "b.wav", "ab.wav"}})
        EXPECT_EQ(SafeFileName(stored), name) << stored;
}

TEST(MixFile, OlderFormatWarnsAndLeavesTheArrangement) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    std::vector<uint8_t> old = {0x09, 0x0A, 0, 0, 0, 0};
    EXPECT_FALSE(f.decode(old));
    EXPECT_EQ(f.track(0).Count, 1);
    ASSERT_EQ(f.dialogs.Shown.size(), 1u);
    EXPECT_NE(f.dialogs.Shown[0].text, "unreadable");
}

TEST(MixFile, MissingPackSamplesAreDroppedWithOneWarning) {
    Fixture f;
    PlaceSample(*f, 0, 0, 1);
    PlaceSample(*f, 0, 128, 4600);
    PlaceSample(*f, 1, 0, 4700);
    std::vector<uint8_t> b = f.encode();
    Fixture g;
    g->library.Samples.Source[4600] = 0;  // the Rock pack is not installed here
    ASSERT_TRUE(g.decode(b));
    EXPECT_EQ(g.track(0).Count, 1);
    EXPECT_EQ(g.track(1).Count, 0);
    ASSERT_EQ(g.dialogs.Shown.size(), 1u);
    EXPECT_NE(g.dialogs.Shown[0].text.find("Rock"), std::string::npos);
}

TEST(MixFile, DamagedFilesNeverCrashAndSayWhy) {
    Fixture f;
    for (int i = 0; i < 30; ++i) PlaceSample(*f, i % 16, i * 64, 1 + i % 3);
    std::vector<uint8_t> good = f.encode();
    std::mt19937 rng(3);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        Fixture g;
        std::vector<uint8_t> b(good.begin(), good.begin() + long(cut));
        EXPECT_FALSE(g.decode(b));
    }
    for (int flip = 0; flip < 300; ++flip) {
        Fixture g;
        std::vector<uint8_t> b = good;
        b[rng() % b.size()] ^= uint8_t(1 << (rng() % 8));
        g.decode(b);  // whatever it says, it says it without reading outside the bytes
    }
}

}  // namespace
}  // namespace nubo
