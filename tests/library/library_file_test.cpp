/*
 * Tests the reader and writer of the library file. Header and Record build text in the file's own
 * format: fourteen header lines, then records of twelve values, each ended by a line end.
 * ReadLibraryText parses such text into the header fields and the SampleTable slots, and
 * LibraryFileText writes them back out. The tests check that damaged, cut, random or piecewise
 * input loads what it can without harm. They also cover which copy LoadZEBs prefers and what
 * SetPixelWidths derives from the bars.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "library/library_file.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A header with every item set, then records in the file's own format.
std::string Header(const std::string& sampleDir = "/data/zeb/", const std::string& flag = "#TRUE#") {
    // Header lines in order: sample folder, mix path, the flag, four library texts, four extra
    // archive paths, the main archive's engine name, an empty item, and the "[SAMPLES]" marker.
    return "\"" + sampleDir + "\"\r\n\"/data/song.mix\"\r\n" + flag +
           "\r\n\"t1\"\r\n\"t2\"\r\n\"\"\r\n\"t4\"\r\n\"l_club20\"\r\n\"\"\r\n\"\"\r\n\"/x/extra4\"\r\n\"l_demo20\"\r\n\"\"\r\n\"[SAMPLES]\"\r\n";
}

// The twelve values in order: number, source, info, offset, length, name, second name, bars,
// group, path, sort key and a last empty item; info and second name are fixed.
std::string Record(int n, int source, int offset, int length, const std::string& name, int bars, int group,
                   const std::string& path = "", int sortKey = 0) {
    return std::to_string(n) + "\r\n" + std::to_string(source) + "\r\n\"info\"\r\n" + std::to_string(offset) + "\r\n" +
           std::to_string(length) + "\r\n\"" + name + "\"\r\n\"Synth Am\"\r\n" + std::to_string(bars) + "\r\n" +
           std::to_string(group) + "\r\n\"" + path + "\"\r\n" + std::to_string(sortKey) + "\r\n\"\"\r\n";
}

// The records cover an archive sample, a user take with a path and sort key, and slot 17100 with
// an empty name and 0 bars. Both the text and the file written from it must match the input byte
// for byte.
TEST(LibraryFile, WritingWhatWasReadGivesTheSameBytes) {
    test::TestProgram t;
    std::string text = Header() + Record(1, 6, 16, 302444, "Pulse Bass", 1, 2) +
                       Record(2000, 3, 16, 604844, "Club Beat", 2, 1) +
                       Record(10200, 99, 0, 1000, "My Take", 4, 11, "/home/u/rec.wav", 1) + Record(17100, 6, 32, 44, "", 0, 18);
    ReadLibraryText(*t, text);
    EXPECT_EQ(LibraryFileText(*t), text);
    ASSERT_TRUE(WriteLibraryFile(*t, t.dir + "l_demo20.inf"));
    std::string back;
    ASSERT_TRUE(ReadTextFile(t.dir + "l_demo20.inf", back));
    EXPECT_EQ(back, text);
}

TEST(LibraryFile, HeaderItemsAndTheFlag) {
    test::TestProgram t;
    t->start.SampleDir = "/built/in/zeb/";
    t->start.MixPath = "/built/in/start.mix";
    // Empty strings keep the built-in values; only the two literals change the flag.
    ReadLibraryText(*t, Header("", "#TRUE#"));
    EXPECT_EQ(t->start.SampleDir, "/built/in/zeb/");
    EXPECT_EQ(t->start.MixPath, "/data/song.mix");
    EXPECT_TRUE(t->library.QuickHelp);
    EXPECT_EQ(t->library.ExtraArchivePath[0], "l_club20");
    EXPECT_EQ(t->library.ExtraArchivePath[3], "/x/extra4");
    EXPECT_EQ(t->library.MainArchiveEngineName, "l_demo20");
    EXPECT_EQ(t->library.LibraryText[1], "t2");
    // These values are neither literal, so the flag keeps the true it had from the read before.
    for (const char* other : {"\"TRUE\"", "yes", "#true#", "\"\""}) {
        ReadLibraryText(*t, Header("", other));
        EXPECT_TRUE(t->library.QuickHelp) << other;
    }
    ReadLibraryText(*t, Header("", "#FALSE#"));
    EXPECT_FALSE(t->library.QuickHelp);
    ReadLibraryText(*t, Header("", "\"#TRUE#\""));  // quoted works the same
    EXPECT_TRUE(t->library.QuickHelp);
}

TEST(LibraryFile, RecordsLandInTheirSlots) {
    test::TestProgram t;
    // Sample 0 is accepted like any other; for a number given twice the later record wins;
    // values separated by commas on one line read the same as values on their own lines.
    ReadLibraryText(*t, Header() + Record(0, 99, 0, 0, "Preview", 0, 0, "/tmp/a.wav") + Record(5, 6, 16, 100, "First", 1, 2) +
                            "5,6,\"i\",400,500,\"Second\",\"Name2\",4,3,\"\",7,\"\"\r\n");
    const SampleTable& s = t->library.Samples;
    EXPECT_EQ(s.Source[0], 99);
    EXPECT_EQ(s.FilePath[0], "/tmp/a.wav");
    EXPECT_EQ(s.Name[5], "Second");
    EXPECT_EQ(s.Offset[5], 400);
    EXPECT_EQ(s.ByteLength[5], 500);
    EXPECT_EQ(s.Bars[5], 4);
    EXPECT_EQ(s.SoundGroup[5], 3);
    EXPECT_EQ(s.SortKey[5], 7);
    // Slot 6 lies between the records read and must stay empty.
    EXPECT_EQ(s.Source[6], 0);
}

// Each case reads into a fresh program. The good records before and after must land, and every
// other slot must stay empty, so a damaged record leaves no part of itself behind.
TEST(LibraryFile, DamagedRecordsAreSkippedAndTheRestLoads) {
    struct Case {
        const char* what;
        std::string record;
    };
    const Case cases[] = {
        {"number outside 0..17100", Record(17101, 6, 16, 100, "Bad", 1, 2)},
        {"negative number", Record(-1, 6, 16, 100, "Bad", 1, 2)},
        {"text for a number", "7\r\n\"six\"\r\n\"\"\r\n16\r\n100\r\n\"Bad\"\r\n\"\"\r\n1\r\n2\r\n\"\"\r\n0\r\n\"\"\r\n"},
        {"number too big for 16 bits", Record(7, 70000, 16, 100, "Bad", 1, 2)},
        {"offset too big for 32 bits", "7\r\n6\r\n\"\"\r\n99999999999\r\n100\r\n\"Bad\"\r\n\"\"\r\n1\r\n2\r\n\"\"\r\n0\r\n\"\"\r\n"},
        {"negative length", Record(7, 6, 16, -5, "Bad", 1, 2)},
    };
    // Record 7 is the damaged one in every case, so slot 7 is covered by the check that all slots
    // but 1 and 3 are empty.
    for (const Case& c : cases) {
        test::TestProgram t;
        ReadLibraryText(*t, Header() + Record(1, 6, 16, 100, "Good", 1, 2) + c.record + Record(3, 6, 16, 100, "After", 1, 2));
        const SampleTable& s = t->library.Samples;
        EXPECT_EQ(s.Name[1], "Good") << c.what;
        EXPECT_EQ(s.Name[3], "After") << c.what;
        for (int n = 0; n < kSampleSlots; ++n) {
            if (n == 1 || n == 3) continue;
            ASSERT_EQ(s.Source[size_t(n)], 0) << c.what << ": sample " << n;
        }
    }
}

// Every prefix of the text is read, from zero bytes up to the whole, cutting each record at each
// of its characters.
TEST(LibraryFile, TruncatedFilesLoadWhatTheyHold) {
    std::string full = Header() + Record(1, 6, 16, 100, "One", 1, 2) + Record(2, 6, 132, 100, "Two", 1, 2);
    test::TestProgram t;
    const SampleTable& s = t->library.Samples;
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        // The table is reset each round so that a slot filled from a longer earlier prefix cannot
        // pass the checks.
        t->library.Samples = SampleTable{};
        ReadLibraryText(*t, full.substr(0, cut));
        // A record is there whole or not at all (its terminator may be missing at the end).
        if (s.Source[2] != 0) {
            EXPECT_EQ(s.Name[2], "Two") << cut;
            EXPECT_EQ(s.SortKey[2], 0) << cut;
        }
        if (s.Source[1] != 0) {
            EXPECT_EQ(s.Bars[1], 1) << cut;
        }
    }
    // The last round read the whole text, so record 2 must be there.
    EXPECT_EQ(s.Name[2], "Two");
}

// Runs 150 rounds of 1 to 8 random edits on a valid text. The edits overwrite, cut, insert or
// truncate. The reader must return, and no loaded slot may hold negative bars or length.
TEST(LibraryFile, SurvivesAnyBytes) {
    std::string valid = Header() + Record(1, 6, 16, 100, "One", 1, 2) + Record(17100, 99, 0, 0, "Two", 2, 11, "/a.wav", 1);
    test::TestProgram t;
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run damages the texts the same
    // way.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 150; ++round) {
        std::string text = valid;
        int edits = 1 + int(next() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = next() % text.size();
            switch (next() % 4) {
                case 0: text[at] = char(next()); break;                          // any byte
                case 1: text.erase(at, 1 + next() % 20); break;                  // a cut
                case 2: text.insert(at, 1, "\",\r\n0123456789-"[next() % 16]); break;  // format characters
                case 3: text.resize(at); break;                                  // truncated
            }
            // Keeps the text non-empty, since the next edit takes a position modulo its size.
            if (text.empty()) text = "\"";
        }
        t->library.Samples = SampleTable{};
        ReadLibraryText(*t, text);
        for (int n = 0; n < kSampleSlots; ++n) {
            int16_t src = t->library.Samples.Source[size_t(n)];
            if (src == 0) continue;
            ASSERT_GE(t->library.Samples.Bars[size_t(n)], 0) << round;
            ASSERT_GE(t->library.Samples.ByteLength[size_t(n)], 0) << round;
        }
    }
}

// The reader takes the text in pieces of any size: a line end, a quote or a comma falling between
// two pieces reads as in one.
TEST(LibraryFile, PiecesOfAnySizeReadAsTheWhole) {
    // Beyond plain records, the text holds spaces and tabs around numbers, junk after a closing
    // quote, a comma inside quotes, and a quoted line end. It also holds a quote inside a quoted
    // name, an unquoted value ending in a lone carriage return, and a record with bare line feeds
    // whose last terminator is missing.
    std::string text = Header() + Record(1, 6, 16, 100, "One", 1, 2) +
                       "2, 6 ,\"in, fo\" junk, 16,100,\"Two\",\"\r\",1,\t2 ,\"/a b.wav,\"\r\n7\r\n \t\r\n" +
                       Record(3, 99, 0, 0, "Three \"quoted\"", 2, 11, "/x.wav", 1) +
                       "5\r\n6\r\nab\r\r\n16\r\n100\r\n\"Five\"\r\n\"\"\r\n1\r\n2\r\n\"\"\r\n0\r\n,\r\n" +
                       "4\n6\n\"\"\n0\n9\n\"Four\n\"\n1\n3\n\n0\r";
    uint32_t seed = 777;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<std::string> texts = {text};
    // Twelve more texts, each with six format characters inserted at random places.
    for (int round = 0; round < 12; ++round) {  // and damaged ones
        std::string t = text;
        for (int e = 0; e < 6; ++e) t.insert(next() % t.size(), 1, "\",\r\n \t0123456789x"[next() % 18]);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        test::TestProgram whole;
        ReadLibraryText(*whole, t);
        const std::string expected = LibraryFileText(*whole);
        // Each text is fed in pieces of 1, 2 and 7 bytes, and with 0 in pieces of random sizes
        // from 1 to 50.
        for (size_t size : {size_t(1), size_t(2), size_t(7), size_t(0)}) {  // 0: random sizes
            test::TestProgram pieces;
            LibraryTextReader reader(*pieces);
            for (size_t at = 0; at < t.size();) {
                size_t n = size ? size : 1 + next() % 50;
                reader.Feed(std::string_view(t).substr(at, n));
                at += n;
            }
            // Finish takes the last value even when its terminator is missing.
            reader.Finish();
            // The result must equal reading the same text whole.
            ASSERT_EQ(LibraryFileText(*pieces), expected) << "pieces of " << size << " of:\n" << t;
        }
    }
    test::TestProgram t;
    ReadLibraryText(*t, text);
    EXPECT_EQ(t->library.Samples.Name[2], "Two");
    EXPECT_EQ(t->library.Samples.Name2[2], "\r");
    EXPECT_EQ(t->library.Samples.Info[2], "in, fo");
    EXPECT_EQ(t->library.Samples.FilePath[2], "/a b.wav,");
    EXPECT_EQ(t->library.Samples.SortKey[2], 7);
    // The text after the inner quote is dropped, so only "Three " remains.
    EXPECT_EQ(t->library.Samples.Name[3], "Three ");
    EXPECT_EQ(t->library.Samples.Info[5], "ab\r");
    EXPECT_EQ(t->library.Samples.Name[5], "Five");
    EXPECT_EQ(t->library.Samples.Name[4], "Four");
    // The quote before "Four" ends at its line end. The lone quote on the next line is then the
    // second name, and the group reads 3.
    EXPECT_EQ(t->library.Samples.SoundGroup[4], 3);
}

// A file of empty values (63 MB of line ends or commas would be millions of them) is read as it
// streams in: the reader's memory does not grow with it.
TEST(LibraryFile, AFileOfEmptyValuesTakesNoMemoryOfItsSize) {
    // 24 MiB of filler (24 << 20 bytes) against a limit of 32768 KB of peak growth, 32 MB in the
    // units ru_maxrss uses on Linux.
    constexpr size_t kBytes = size_t(24) << 20;
    constexpr long kMostKb = 32 << 10;
    for (char fill : {'\n', ','}) {
        test::TestProgram t;
        std::string path = t.dir + "l_demo20.inf";
        test::WriteFile(path, Header() + Record(1, 6, 16, 100, "Before", 1, 2) + std::string(kBytes, fill));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // The child does the read alone, so its peak resident size before and after shows only
        // what the read took.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {  // measured alone: the peak of a process that only reads the file
            struct rusage before{}, after{};
            ::getrusage(RUSAGE_SELF, &before);
            bool read = ReadLibraryFile(*t, path) && t->library.Samples.Name[1] == "Before";
            ::getrusage(RUSAGE_SELF, &after);
            // -1 reports a failed read; the parent starts from -2 to tell that no answer came.
            long grown = read ? after.ru_maxrss - before.ru_maxrss : -1;
            ssize_t w = ::write(pipe[1], &grown, sizeof grown);
            ::_exit(w == sizeof grown ? 0 : 1);
        }
        ::close(pipe[1]);
        long grown = -2;
        ssize_t got = ::read(pipe[0], &grown, sizeof grown);
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The write end was closed above, so if the child dies without writing, read returns 0 and
        // this check fails.
        ASSERT_EQ(got, ssize_t(sizeof grown)) << "the reading process ended early (status " << status << ")";
        EXPECT_GE(grown, 0) << "the file did not read";
        EXPECT_LT(grown, kMostKb) << "reading " << (kBytes >> 20) << " MB of '" << (fill == ',' ? "," : "\\n")
                                  << "' grew the process by " << grown / 1024 << " MB";
    }
}

// LoadZEBs reads zeb/l_demo20.inf under RootDir until a file of that name exists in WindowsDir,
// then it reads that one.
TEST(LibraryFile, LoadPrefersTheUsersCopy) {
    test::TestProgram t;
    t->start.WindowsDir = t.dir + "config/";
    t->start.RootDir = t.dir + "nubo/";
    test::WriteFile(t.dir + "nubo/zeb/l_demo20.inf", Header() + Record(1, 6, 16, 100, "Installed", 1, 2));
    LoadZEBs(*t);
    EXPECT_EQ(t->library.Samples.Name[1], "Installed");
    test::WriteFile(t.dir + "config/l_demo20.inf", Header() + Record(1, 6, 16, 100, "Users", 1, 2));
    LoadZEBs(*t);
    EXPECT_EQ(t->library.Samples.Name[1], "Users");
}

// Slot 10200 is a separate file (source 99 with a path) and slot 3 is an archive sample. The
// written record of the file holds offset 0 and an empty info, while the archive sample keeps
// offset 4096.
TEST(LibraryFile, WritingClearsTheOffsetOfSeparateFiles) {
    test::TestProgram t;
    SampleTable& s = t->library.Samples;
    s.Source[10200] = 99;
    s.FilePath[10200] = "/home/u/take.wav";
    s.Offset[10200] = 0;
    s.Source[3] = 6;
    s.Offset[3] = 4096;
    std::string text = LibraryFileText(*t);
    EXPECT_NE(text.find("10200\r\n99\r\n\"\"\r\n0\r\n"), std::string::npos);
    EXPECT_NE(text.find("3\r\n6\r\n\"\"\r\n4096\r\n"), std::string::npos);
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(WriteLibraryFile(*t, t.dir + "missing/folder/l_demo20.inf"));
}

// Numbers that would reach the program as damage: a wave file's stored offset (once a handle) is
// dropped, and a record longer than the arrangement is refused like any damaged record.
TEST(LibraryFile, ImpossibleNumbersDoNotReachTheProgram) {
    // The take in slot 10200 is stored with offset 7 and loads with offset 0 and no open file. Of
    // the bar counts, 999 passes while 7200 and 2147483647 drop their whole records.
    test::TestProgram t;
    ReadLibraryText(*t, Header() + Record(10200, 99, 7, 1000, "Take", 4, 11, "/home/u/rec.wav") +
                             Record(1, 6, 16, 302444, "Huge", 7200, 2) + Record(2, 6, 16, 302444, "Max", 999, 2) +
                             Record(3, 6, 16, 302444, "Wrap", 2147483647, 2));
    const SampleTable& s = t->library.Samples;
    EXPECT_EQ(s.Source[10200], 99);
    EXPECT_EQ(s.Offset[10200], 0);
    EXPECT_EQ(s.OpenFile[10200], 0);
    EXPECT_EQ(s.Source[1], 0);
    EXPECT_EQ(s.Bars[2], 999);
    EXPECT_EQ(s.Source[3], 0);
}

// Sets bars on slot 17100, the last one, for each layout divisor and checks the width. At divisor
// 25, 4 bars give 160 and 20 bars give 800; 0 bars give width 0 at any divisor.
TEST(LibraryFile, PixelWidthFollowsTheLayout) {
    struct Case { int divisor, bars, width; };
    const Case cases[] = {{40, 4, 100}, {32, 4, 124}, {25, 4, 160}, {22, 4, 180}, {20, 4, 200}, {20, 0, 0}, {25, 20, 800}};
    for (const Case& c : cases) {
        test::TestProgram t;
        t->start.LayoutDivisor = c.divisor;
        t->library.Samples.Bars[17100] = c.bars;
        SetPixelWidths(*t);
        EXPECT_EQ(t->library.Samples.PixelWidth[17100], c.width) << "divisor " << c.divisor;
    }
}

}  // namespace
}  // namespace nubo
