/*
 * Opens the library's archive slots and reads sample bytes out of them. OpenArchives fills the
 * slots: cache, main, partner and four extras. It stores each opened file's size in Length. SlotOf
 * maps a sample's Source to a slot for ArchiveFor and ReadSampleBytes. ReadSampleBytes reads a
 * sample either from its own file, kept open in the sample table between calls, or from a mapped
 * archive. Partner bytes are also copied into the cache archive at the same offset, and the sample
 * switches to the cache once the copy reaches its end. SetNumberRanges fills the fixed ranges that
 * group sample numbers.
 */
#include "library/archives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "program/library_state.h"
#include "program/program.h"

namespace nubo {

namespace {

bool Valid(int n) { return n >= 0 && n < kSampleSlots; }

std::string FirstValue(const std::string& path) {
    std::string text;
    return ReadTextFile(path, text) ? RecordFirstValue(text) : std::string();
}

// An empty path or a failed open leaves the slot's Length at 0.
void OpenOne(Library& lib, int slot, const std::string& path, bool writable) {
    MappedFile& f = lib.Archives.Files[size_t(slot)];
    if (path.empty() || !f.Open(path, writable)) {
        lib.Archives.Length[size_t(slot)] = 0;
        return;
    }
    lib.Archives.Length[size_t(slot)] = int64_t(f.Size());
}

int SlotOf(int source) {
    switch (source) {
        case kSourcePartner: return kPartnerArchive;
        // Samples kept in separate files share the cache slot here. ArchiveFor and ReadSampleBytes
        // check for kSourceFile before they use that slot.
        case kSourceCache: case kSourceFile: return kCacheArchive;
        case kSourceExtra1: return kExtraArchive1;
        case kSourceExtra2: return kExtraArchive1 + 1;
        case kSourceExtra3: return kExtraArchive1 + 2;
        case kSourceExtra4: return kExtraArchive1 + 3;
        case kSourceMain: return kMainArchive;
        default: return -1;
    }
}

}  // namespace

std::string RecordFirstValue(const std::string& text) {
    // For example, a first line `  "abc"  ` followed by CR LF gives abc. A blank line, or one of
    // only quotes, gives an empty string.
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    size_t a = line.find_first_not_of(" \t\"");
    size_t b = line.find_last_not_of(" \t\"");
    return a == std::string::npos ? std::string() : line.substr(a, b - a + 1);
}

std::string ArchiveFilePath(const Program& p, const std::string& stored) {
    std::string path = ToNativePath(stored);
    // After conversion, only a path starting with '/' is kept as it is. An empty path is returned
    // unchanged.
    if (path.empty() || path[0] == '/') return path;
    return p.start.SampleDir + path;
}

void CloseArchives(Program& p) {
    ArchiveSet& a = p.library.Archives;
    for (size_t i = 0; i < a.Files.size(); ++i) {
        a.Files[i].Close();
        a.Length[i] = 0;
    }
}

void OpenArchives(Program& p, const std::string& mainPath, const std::string& cachePath) {
    Library& lib = p.library;
    // Closing first resets every Length, so slots that are not reopened read as closed.
    CloseArchives(p);
    lib.MainArchivePath = mainPath;
    lib.CacheArchivePath = cachePath;
    if (!cachePath.empty()) {
        std::string path = ToNativePath(cachePath);
        // O_CREAT makes an empty cache file when it is missing. The descriptor is closed at once,
        // and OpenOne then opens the file writable.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            OpenOne(lib, kCacheArchive, path, true);
        }
    }
    OpenOne(lib, kMainArchive, ToNativePath(mainPath), false);
    std::string record = p.start.WindowsDir + "k_nubo2.inf";
    if (FileExists(record)) {
        std::string partner = FirstValue(record);
        if (!partner.empty()) {
            // The partner archive is "kelto20" appended to the first value of the record. It is
            // opened only when that file exists.
            std::string path = ToNativePath(partner + "kelto20");
            if (FileExists(path)) OpenOne(lib, kPartnerArchive, path, false);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const std::string& stored = lib.ExtraArchivePath[size_t(i)];
        // Extra archive i goes to slot kExtraArchive1 + i. An empty stored path leaves its slot
        // closed.
        if (!stored.empty()) OpenOne(lib, kExtraArchive1 + i, ArchiveFilePath(p, stored), false);
    }
}

const MappedFile* ArchiveFor(const Program& p, int source) {
    // Samples in separate files have no archive, even though SlotOf maps them to the cache slot.
    if (source == kSourceFile) return nullptr;
    int slot = SlotOf(source);
    if (slot < 0) return nullptr;
    const MappedFile& f = p.library.Archives.Files[size_t(slot)];
    return f.IsOpen() ? &f : nullptr;
}

void SetNumberRanges(Program& p) {
    struct Row { int entry, first, last, text; };
    static const Row kRows[] = {
        {0, 1, 1999, 0},      {1, 10200, 12999, 0}, {2, 7200, 10199, 0}, {3, 2000, 7199, 0},
        {4, 13000, 17099, 0}, {10, 2000, 3399, 223}, {11, 3400, 3899, 224}, {12, 3900, 4499, 225},
        {13, 4500, 5099, 226}, {14, 5100, 5699, 227}, {15, 5800, 6499, 228}, {16, 6500, 7199, 229},
    };
    // Every entry is reset first, so entries missing from kRows keep the value {} gives them.
    for (NumberRange& r : p.library.NumberRanges) r = {};
    for (const Row& r : kRows) {
        NumberRange& e = p.library.NumberRanges[size_t(r.entry)];
        e.First = r.first;
        e.Last = r.last;
        // Rows whose text is 0 keep the reset name.
        if (r.text) e.Name = p.Text(r.text);
    }
}

bool InGruppe(const Program& p, int number, int entry) {
    // An entry outside the table contains no number. For example, 2500 lies in entry 3 (2000–7199)
    // and also in entry 10 (2000–3399).
    if (entry < 0 || entry >= int(p.library.NumberRanges.size())) return false;
    const NumberRange& r = p.library.NumberRanges[size_t(entry)];
    return r.First <= number && number <= r.Last;
}

void CloseSampleFile(Program& p, int n) {
    if (!Valid(n)) return;
    SampleTable& t = p.library.Samples;
    size_t i = size_t(n);
    // 0 marks a slot as closed, so only positive descriptors are closed.
    if (t.OpenFile[i] > 0) ::close(t.OpenFile[i]);
    t.OpenFile[i] = 0;
}

int64_t ReadSampleBytes(Program& p, int n, uint8_t* buffer, int64_t count, int64_t position) {
    if (!Valid(n)) return 0;
    Library& lib = p.library;
    SampleTable& t = lib.Samples;
    size_t i = size_t(n);
    // A negative position asks for the sample's file to be closed, and nothing is read.
    if (position < 0) {
        CloseSampleFile(p, n);
        return 0;
    }
    int source = t.Source[i];
    int slot = SlotOf(source);
    if (slot < 0) return 0;
    int64_t got = 0;
    // When no data is wanted (count 0 or a null buffer), the file is still opened and ByteLength
    // is set. A count-0 call can then return the length.
    bool wantData = count >= 1 && buffer != nullptr;
    if (source == kSourceFile && !t.FilePath[i].empty()) {
        if (t.OpenFile[i] <= 0) {
            // Only a regular file is read: a FIFO or a device named as a sample cannot hang the open.
            struct stat st{};
            int fd = OpenRegularFile(ToNativePath(t.FilePath[i]), false, &st);
            // Descriptor 0 is copied to one numbered 1 or higher, because 0 in OpenFile means
            // closed.
            if (fd == 0) {  // 0 means "closed" in the table: keep the file under another number
                int other = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
                ::close(fd);
                fd = other;
            }
            if (fd < 0) {
                if (fd >= 0) ::close(fd);
                t.OpenFile[i] = 0;
                t.ByteLength[i] = 0;
                return 0;
            }
            t.OpenFile[i] = fd;
            // The size is capped at INT32_MAX to fit the 32-bit ByteLength.
            t.ByteLength[i] = int32_t(std::min<int64_t>(st.st_size, INT32_MAX));
        }
        if (wantData) {
            ssize_t r = ::pread(t.OpenFile[i], buffer, size_t(count), off_t(position));
            // A read error or end of file counts as 0 bytes.
            got = r > 0 ? r : 0;
        }
    } else {
        const MappedFile& f = lib.Archives.Files[size_t(slot)];
        // Offsets below 1 name no place in an archive: nothing is read.
        if (wantData && f.IsOpen() && t.Offset[i] >= 1) {
            // For example, with Offset 1000 and an archive of 1100 bytes, position 50 and count 64
            // give from = 1050 and got = min(64, 50) = 50. Position 200 gives from = 1200, and
            // nothing is read.
            int64_t from = int64_t(t.Offset[i]) + position;
            int64_t size = int64_t(f.Size());
            if (from < size) {
                got = std::min(count, size - from);
                std::memcpy(buffer, f.Data() + from, size_t(got));
            }
        }
    }
    if (source == kSourcePartner) {
        if (got == 0) return 0;
        MappedFile& cache = lib.Archives.Files[kCacheArchive];
        int64_t at = int64_t(t.Offset[i]) + position;
        // The copy into the cache happens only when the cache is writable, the sample's offset
        // lies within the cache's opened length, and the copied span ends inside the mapped cache.
        bool written = cache.WritableData() != nullptr && t.Offset[i] < lib.Archives.Length[kCacheArchive] &&
                       at + got <= int64_t(cache.Size());
        if (written) std::memcpy(cache.WritableData() + at, buffer, size_t(got));
        // A partner read returns 0 unless it was copied and reaches ByteLength. That last read
        // switches the sample to the cache source, so later reads come from the cache.
        if (!written || position + got < t.ByteLength[i]) return 0;
        t.Source[i] = kSourceCache;
    }
    // A count of 0 asks for the sample's length instead of bytes.
    return count == 0 ? t.ByteLength[i] : got;
}

}  // namespace nubo
