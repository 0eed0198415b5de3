/*
 * Tests the sample archive layer: opening the main, extra, partner and cache archives, reading
 * sample bytes from each source, keeping reads inside bounds, copying partner samples into the
 * cache, and measuring wave lengths. Helpers build wave entries with counting samples and archives
 * with a 16-byte header, and the Fixture lays out a sample folder, a config folder and a partner
 * folder. Each test calls OpenArchives before reading, because ArchiveFor and ReadSampleBytes look
 * up the files it recorded. SetSample writes table records directly, so tests choose sources and
 * offsets without any loader.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/engine.h"
#include "engine/audio/wave_entry.h"
#include "library/archives.h"
#include "library/copy_cache.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A wave entry of `frames` stereo frames whose samples count up, so that any byte tells where it came from.
std::vector<uint8_t> Entry(int64_t frames, int channels = 2, int rate = 44100) {
    // The data size passed is frames times channels times 2 bytes, so the samples are 16-bit;
    // Entry(1000) stereo carries 4000 data bytes.
    std::vector<uint8_t> e = WaveHeader(frames * channels * 2, channels, rate);
    // Sample i is stored little-endian, low byte then high byte, so its value is i modulo 65536
    // and a misplaced read shows up in memcmp.
    for (int64_t i = 0; i < frames * channels; ++i) {
        e.push_back(uint8_t(i));
        e.push_back(uint8_t(i >> 8));
    }
    return e;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
    // Creating the parent folders lets callers write into zeb/ or partner/ before those folders
    // exist.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// An archive: a 16-byte header, then the entries; returns their offsets.
std::vector<int32_t> WriteArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& entries) {
    // The header is filled with 'H', so the first entry always starts at offset 16.
    std::vector<uint8_t> a(16, 'H');
    std::vector<int32_t> offsets;
    for (const auto& e : entries) {
        // Each offset is taken before its entry is appended; for {Entry(10), Entry(1000)} that is
        // 16, then 16 plus the size of Entry(10).
        offsets.push_back(int32_t(a.size()));
        a.insert(a.end(), e.begin(), e.end());
    }
    WriteBytes(path, a);
    return offsets;
}

// n indexes the sample table directly; for archive sources offset and length locate the entry, and
// for kSourceFile the path names the file.
void SetSample(Program& p, int n, int source, int32_t offset, int32_t length, const std::string& path = "") {
    SampleTable& t = p.library.Samples;
    t.Source[size_t(n)] = int16_t(source);
    t.Offset[size_t(n)] = offset;
    t.ByteLength[size_t(n)] = length;
    t.FilePath[size_t(n)] = path;
}

struct Fixture {
    test::TestProgram t;
    std::vector<uint8_t> entry = Entry(1000);
    Fixture() {
        t->start.SampleDir = t.dir + "zeb/";
        t->start.WindowsDir = t.dir + "config/";
        // The shared `entry` is placed first here, second in l_club20 and alone in kelto20, so
        // reads from every source compare against one vector.
        WriteArchive(t.dir + "zeb/l_demo20", {entry, Entry(10)});
        WriteArchive(t.dir + "zeb/l_club20", {Entry(20), entry});
        WriteArchive(t.dir + "partner/kelto20", {entry});
        // The partner folder is given as a quoted line ending in CRLF, followed by an empty quoted
        // line; kelto20 is found through it.
        test::WriteFile(t.dir + "config/k_nubo2.inf", "\"" + t.dir + "partner/\"\r\n\"\"\r\n");
        t->library.ExtraArchivePath[0] = "l_club20";  // relative: in the sample folder
        // An absolute path that does not exist, which keeps the third extra slot closed.
        t->library.ExtraArchivePath[2] = t.dir + "missing";
    }
};

TEST(Archives, OpenRecordsWhatOpenedAndCloseForgetsIt) {
    Fixture f;
    Program& p = *f.t;
    OpenArchives(p, f.t.dir + "zeb/l_demo20", f.t.dir + "zeb/cache");
    const ArchiveSet& a = p.library.Archives;
    // Each recorded length is the archive's whole file size: the 16-byte header plus its entries.
    EXPECT_EQ(a.Length[kMainArchive], int64_t(16 + f.entry.size() + Entry(10).size()));
    EXPECT_EQ(a.Length[kExtraArchive1], int64_t(16 + Entry(20).size() + f.entry.size()));
    EXPECT_EQ(a.Length[kPartnerArchive], int64_t(16 + f.entry.size()));
    EXPECT_EQ(a.Length[kExtraArchive1 + 2], 0);  // a missing archive stays not open
    EXPECT_EQ(ArchiveFor(p, kSourceExtra3), nullptr);
    // The cache path did not exist beforehand, so OpenArchives created it.
    EXPECT_TRUE(FileExists(f.t.dir + "zeb/cache"));  // the cache is made when missing
    EXPECT_NE(ArchiveFor(p, kSourceCache), nullptr);
    EXPECT_EQ(ArchiveFor(p, kSourceMain), &a.Files[kMainArchive]);
    // Wave files and unknown source numbers have no archive, so ArchiveFor gives null for them.
    EXPECT_EQ(ArchiveFor(p, kSourceFile), nullptr);
    EXPECT_EQ(ArchiveFor(p, 7), nullptr);
    // Opening again first closes: the main archive is gone now.
    OpenArchives(p, f.t.dir + "zeb/none", "");
    EXPECT_EQ(a.Length[kMainArchive], 0);
    EXPECT_EQ(ArchiveFor(p, kSourceMain), nullptr);
    // An empty cache path leaves the cache closed after the reopen.
    EXPECT_EQ(ArchiveFor(p, kSourceCache), nullptr);
    CloseArchives(p);
    // CloseArchives zeroes every slot's length, the extra slots included.
    for (int64_t len : a.Length) EXPECT_EQ(len, 0);
}

TEST(Archives, ReadSampleBytesFromEachSource) {
    Fixture f;
    Program& p = *f.t;
    WriteBytes(f.t.dir + "take.wav", f.entry);
    OpenArchives(p, f.t.dir + "zeb/l_demo20", "");
    int32_t len = int32_t(f.entry.size());
    // The shared entry begins after the header and Entry(20) in l_club20.
    int32_t clubSecond = int32_t(16 + Entry(20).size());
    SetSample(p, 1, kSourceMain, 16, len);
    SetSample(p, 2, kSourceExtra1, clubSecond, len);
    // A file sample gets offset and length 0; the length comes from the file itself, as the null
    // read below shows.
    SetSample(p, 3, kSourceFile, 0, 0, f.t.dir + "take.wav");
    SetSample(p, 4, kSourceExtra3, 16, len);  // its archive is not open
    SetSample(p, 5, kSourceMain, 0, len);     // no place in the archive
    SetSample(p, 6, 7, 16, len);              // no such source
    for (int n : {1, 2, 3}) {
        std::vector<uint8_t> buf(300, 0xEE);
        // Positions count from the start of the entry, header included, so position 44 reads the
        // same bytes from every source.
        EXPECT_EQ(ReadSampleBytes(p, n, buf.data(), 200, 44), 200) << n;
        EXPECT_EQ(std::memcmp(buf.data(), f.entry.data() + 44, 200), 0) << n;
        // The byte after the requested count stays at its 0xEE fill.
        EXPECT_EQ(buf[200], 0xEE) << n;  // nothing past count
        // A null buffer with count 0 asks only for the sample's byte length.
        EXPECT_EQ(ReadSampleBytes(p, n, nullptr, 0, 0), len) << n;
    }
    EXPECT_GT(p.library.Samples.OpenFile[3], 0);  // the file stays open...
    EXPECT_EQ(ReadSampleBytes(p, 3, nullptr, 0, -1), 0);
    EXPECT_EQ(p.library.Samples.OpenFile[3], 0);  // ...until a negative position closes it
    std::vector<uint8_t> buf(len);
    // Samples 4, 5 and 6 are each refused with 0: a closed archive, offset 0 and an unknown
    // source.
    for (int n : {4, 5, 6}) EXPECT_EQ(ReadSampleBytes(p, n, buf.data(), 100, 0), 0) << n;
    SetSample(p, 7, kSourceFile, 0, 0, f.t.dir + "gone.wav");
    EXPECT_EQ(ReadSampleBytes(p, 7, buf.data(), 100, 0), 0);
    // A file that cannot be opened reads 0 and leaves the record's length at 0.
    EXPECT_EQ(p.library.Samples.ByteLength[7], 0);
}

// A wave file's record can say anything: a stored number never becomes a descriptor (closing it
// would close the program's own files), and a FIFO or a folder named as a sample is refused at
// once instead of hanging the open.
TEST(Archives, WaveFileSamplesNeverTrustTheirRecord) {
    Fixture f;
    Program& p = *f.t;
    WriteBytes(f.t.dir + "take.wav", f.entry);
    // A real descriptor of this process, stored below as the sample's offset to check that it is
    // never used or closed.
    int mine = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GT(mine, 0);
    SetSample(p, 3, kSourceFile, mine, 0, f.t.dir + "take.wav");
    std::vector<uint8_t> buf(100);
    EXPECT_EQ(ReadSampleBytes(p, 3, buf.data(), 100, 44), 100);
    EXPECT_EQ(std::memcmp(buf.data(), f.entry.data() + 44, 100), 0);
    ReadSampleBytes(p, 3, nullptr, 0, -1);
    // F_GETFD still succeeds, so the close request at position -1 left this descriptor alone.
    EXPECT_NE(::fcntl(mine, F_GETFD), -1);  // still open
    ::close(mine);

    // Opening a FIFO for reading blocks until a writer appears, so it must be refused before any
    // open.
    ASSERT_EQ(::mkfifo((f.t.dir + "pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directories(f.t.dir + "folder.wav");
    for (const char* name : {"pipe.wav", "folder.wav"}) {
        SetSample(p, 4, kSourceFile, 0, 0, f.t.dir + name);
        EXPECT_EQ(ReadSampleBytes(p, 4, buf.data(), 100, 0), 0) << name;
        EXPECT_EQ(p.library.Samples.OpenFile[4], 0) << name;
    }
}

TEST(Archives, ReadsStayInsideTheArchive) {
    Fixture f;
    Program& p = *f.t;
    OpenArchives(p, f.t.dir + "zeb/l_demo20", "");
    int64_t size = p.library.Archives.Length[kMainArchive];
    // The record starts 10 bytes before the end of the archive but claims 5000 bytes.
    SetSample(p, 1, kSourceMain, int32_t(size - 10), 5000);  // a record running past the end
    std::vector<uint8_t> buf(5000);
    // The read is clipped to the 10 bytes left in the file.
    EXPECT_EQ(ReadSampleBytes(p, 1, buf.data(), 5000, 0), 10);
    // Position 20 is already past those 10 bytes, so nothing is read.
    EXPECT_EQ(ReadSampleBytes(p, 1, buf.data(), 5000, 20), 0);
    // An offset of INT32_MAX lies past the file and must not wrap into it.
    SetSample(p, 2, kSourceMain, INT32_MAX, 5000);
    EXPECT_EQ(ReadSampleBytes(p, 2, buf.data(), 5000, 0), 0);
    // Sample numbers outside 0..kSampleSlots-1 read nothing.
    EXPECT_EQ(ReadSampleBytes(p, kSampleSlots, buf.data(), 5000, 0), 0);
    EXPECT_EQ(ReadSampleBytes(p, -1, buf.data(), 5000, 0), 0);
}

TEST(Archives, PartnerSamplesAreCopiedIntoTheCache) {
    Fixture f;
    Program& p = *f.t;
    std::string cache = f.t.dir + "zeb/cache";
    // A 4096-byte cache already exists, so it is opened, not created, and its size limits the
    // copies.
    WriteBytes(cache, std::vector<uint8_t>(4096, 0));
    OpenArchives(p, f.t.dir + "zeb/l_demo20", cache);
    int32_t len = int32_t(f.entry.size());
    SetSample(p, 2100, kSourcePartner, 16, len);
    // Offset 8192 lies beyond the 4096-byte cache, so this sample cannot be copied into it.
    SetSample(p, 2101, kSourcePartner, 8192, len);  // beyond the cache: the copy is refused
    std::vector<uint8_t> buf(len);
    // A part of the sample is written but does not make it cached.
    EXPECT_EQ(ReadSampleBytes(p, 2100, buf.data(), 100, 0), 0);
    EXPECT_EQ(p.library.Samples.Source[2100], kSourcePartner);
    // Reading the whole sample stores it in the cache and switches its source to kSourceCache.
    EXPECT_EQ(ReadSampleBytes(p, 2100, buf.data(), len, 0), len);
    EXPECT_EQ(p.library.Samples.Source[2100], kSourceCache);
    // The copy sits in the cache at the same offset, 16, that it had in the partner archive.
    EXPECT_EQ(std::memcmp(p.library.Archives.Files[kCacheArchive].Data() + 16, f.entry.data(), size_t(len)), 0);
    // Now served from the cache.
    std::fill(buf.begin(), buf.end(), 0);
    EXPECT_EQ(ReadSampleBytes(p, 2100, buf.data(), len, 0), len);
    EXPECT_EQ(buf, f.entry);
    EXPECT_EQ(ReadSampleBytes(p, 2101, buf.data(), len, 0), 0);
    EXPECT_EQ(p.library.Samples.Source[2101], kSourcePartner);
}

TEST(CopyStep, CopiesListedSamplesThroughTheBuffer) {
    Fixture f;
    Program& p = *f.t;
    // A partner sample longer than the copy buffer is read in buffer-sized pieces.
    std::vector<uint8_t> big = Entry(400000);  // 1.6 MB
    WriteArchive(f.t.dir + "partner/kelto20", {big});
    std::string cache = f.t.dir + "zeb/cache";
    // The cache is sized to hold the big entry at offset 16 with room to spare.
    WriteBytes(cache, std::vector<uint8_t>(big.size() + 4096, 0));
    // The list reads 2100, 1 and 17200, then stops at 0, so the trailing 5 is never read.
    test::WriteFile(f.t.dir + "inst.txt", "2100\r\n1\r\n17200\r\n0\r\n5\r\n");
    AllocCopyBuffer(p);
    ASSERT_EQ(p.library.CopyBuffer.size(), size_t(kCopyBufferSize));
    ReadCopyList(p, f.t.dir + "inst.txt");
    EXPECT_EQ(p.library.CopyList, (std::vector<int16_t>{2100, 1, 0}));  // unknown numbers skipped, 0 ends
    OpenArchives(p, f.t.dir + "zeb/l_demo20", cache);
    SetSample(p, 2100, kSourcePartner, 16, int32_t(big.size()));
    SetSample(p, 1, kSourceMain, 16, int32_t(f.entry.size()));
    std::vector<std::string> labels;
    CopyProgress progress;
    progress.InstallType = 1;
    progress.ShowLabel = [&](const std::string& s) { labels.push_back(s); };
    p.start.Texts[26] = "Copying";
    p.start.Texts[27] = "done";
    // The total passed is the sum of both samples' bytes, so the progress reaches exactly 100% and
    // the call returns 0.
    EXPECT_EQ(CopyToCache(p, int64_t(big.size() + f.entry.size()), progress), 0);
    EXPECT_EQ(p.library.Samples.Source[2100], kSourceCache);
    EXPECT_EQ(std::memcmp(p.library.Archives.Files[kCacheArchive].Data() + 16, big.data(), big.size()), 0);
    ASSERT_FALSE(labels.empty());
    // The label begins with a carriage return, then Texts[26], the percentage and Texts[27].
    EXPECT_EQ(labels.back(), "\rCopying 100% done");
    FreeCopyBuffer(p);
    EXPECT_TRUE(p.library.CopyBuffer.empty());
    // With the buffer freed nothing is read, and the call still returns 0.
    EXPECT_EQ(CopyToCache(p, 100, progress), 0);  // no buffer: nothing is read
}

TEST(CopyStep, StopsWhenTheDiskRunsLow) {
    Fixture f;
    Program& p = *f.t;
    std::string cache = f.t.dir + "zeb/cache";
    WriteBytes(cache, std::vector<uint8_t>(1 << 20, 0));
    std::string list;
    // Twenty entries of sample 1 give the copy loop twenty steps.
    for (int i = 0; i < 20; ++i) list += "1\n";
    test::WriteFile(f.t.dir + "inst.txt", list);
    AllocCopyBuffer(p);
    ReadCopyList(p, f.t.dir + "inst.txt");
    OpenArchives(p, f.t.dir + "zeb/l_demo20", cache);
    SetSample(p, 1, kSourceMain, 16, 100);
    EXPECT_EQ(CopyToCache(p, 1 << 20), 0);  // the fake disk has room
    struct LowDisk : test::RecordingEngine {
        // Every free-space query reports 3, so the disk always looks nearly full.
        int64_t AGetFree(const std::string&) override { return 3; }
    };
    test::TestProgram low;
    // Same table on a program whose disk is nearly full: it stops after six samples.
    LowDisk engine;
    // The second program shares the low program's platform, graphics and dialogs but uses the
    // low-disk engine.
    Program q(low.platform, engine, low.gfx, low.dialogs);
    // Start settings, copy list and sample 1's record are carried over by hand because q starts
    // empty.
    q.start = p.start;
    q.library.CopyList = p.library.CopyList;
    q.library.Samples.Source[1] = kSourceMain;
    q.library.Samples.Offset[1] = 16;
    q.library.Samples.ByteLength[1] = 100;
    AllocCopyBuffer(q);
    OpenArchives(q, f.t.dir + "zeb/l_demo20", cache);
    int done = 0;
    CopyProgress progress;
    progress.DoEvents = [&] { ++done; };
    // The copy returns 126 instead of 0, and DoEvents ran six times, once per sample copied before
    // it stopped.
    EXPECT_EQ(CopyToCache(q, 1 << 20, progress), 126);
    EXPECT_EQ(done, 6);
}

TEST(WaveLength, OfFilesAndArchiveEntries) {
    test::TestProgram t;
    Engine e("");
    WriteBytes(t.dir + "cd.wav", Entry(1000));
    WriteBytes(t.dir + "mono22.wav", Entry(1000, 1, 22050));
    std::vector<uint8_t> cut = Entry(1000);
    cut.resize(44 + 400);
    WriteBytes(t.dir + "cut.wav", cut);
    test::WriteFile(t.dir + "text.wav", "not a wave at all");
    // 1000 stereo 16-bit frames at 44100 Hz measure 4000, the byte count of their data.
    EXPECT_EQ(e.AWaveDauer(t.dir + "cd.wav"), 4000);
    EXPECT_EQ(e.AWaveDauer(t.dir + "mono22.wav"), 8000);  // 2000 frames at 44.1 kHz stereo
    // Only the 400 data bytes actually present are counted.
    EXPECT_EQ(e.AWaveDauer(t.dir + "cut.wav"), 400);
    EXPECT_EQ(e.AWaveDauer(t.dir + "text.wav"), 0);
    EXPECT_EQ(e.AWaveDauer(t.dir + "none.wav"), 0);
    // Offsets come back as 16 and 16 plus the size of Entry(10).
    std::vector<int32_t> at = WriteArchive(t.dir + "arch", {Entry(10), Entry(1000)});
    MappedFile m;
    ASSERT_TRUE(m.Open(t.dir + "arch"));
    // Entry(10) measures 40: 10 frames times 2 channels times 2 bytes.
    EXPECT_EQ(e.BWaveDauer(&m, at[0]), 40);
    EXPECT_EQ(e.BWaveDauer(&m, at[1]), 4000);
    // Two bytes past the entry's start there is no wave header, so the length is 0.
    EXPECT_EQ(e.BWaveDauer(&m, at[1] + 2), 0);
    EXPECT_EQ(e.BWaveDauer(&m, int64_t(m.Size()) + 100), 0);
    // A null file or an offset past the mapping measures 0.
    EXPECT_EQ(e.BWaveDauer(nullptr, 16), 0);
}

}  // namespace
}  // namespace nubo
