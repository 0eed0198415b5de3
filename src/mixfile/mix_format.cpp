#include "mixfile/mix_format.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/files.h"
#include "platform/session_end.h"
#include "platform/test_points.h"
#include "program/program.h"
#include "library/user_samples.h"

namespace nubo {

namespace {
// Key lock on (its absence: off), an extension field in the composer's name.
const std::string kKeyLockField("\0#KEYLOCK#:1", 12);
}  // namespace

namespace {

constexpr uint16_t kStringCap = 16540;
constexpr size_t kMaxMixBytes = size_t(1) << 31;

class Writer {
public:
    std::vector<uint8_t> out;
    void u8(uint8_t v) { out.push_back(v); }
    void i16(int v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void i32(int64_t v) { for (int i = 0; i < 4; ++i) u8(uint8_t(uint32_t(v) >> (8 * i))); }
    void at32(size_t pos, int64_t v) { for (int i = 0; i < 4; ++i) out[pos + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i)); }
    void bytes(const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
    // Text, byte 0, byte 1; the length counts all three.
    void str(const std::string& s) {
        std::string t = s.substr(0, kStringCap - 3);
        i16(int(t.size() + 2));
        bytes(t.data(), t.size());
        u8(0);
        u8(1);
    }
};

// Reads past the end give zeros and mark the reader as overrun; nothing is read outside the data.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool overrun = false;
    size_t pos = 0;
    uint8_t u8() {
        if (pos >= n_) {
            overrun = true;
            return 0;
        }
        return d_[pos++];
    }
    int16_t i16() { uint16_t a = u8(); return int16_t(a | uint16_t(u8()) << 8); }
    int32_t i32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(u8()) << (8 * i);
        return int32_t(v);
    }
    void skip(size_t k) {
        if (k > n_ - std::min(pos, n_)) {
            pos = n_;
            overrun = true;
        } else {
            pos += k;
        }
    }
    std::string str() {
        uint16_t len = uint16_t(i16());
        if (len >= kStringCap) return "";
        std::string s;
        for (uint16_t i = 0; i < len && !atEnd(); ++i) s += char(u8());
        // A text that does not end with the closing 1 reads on for it, a little way.
        for (int extra = 0; (s.empty() || s.back() != 1) && extra < 141 && !atEnd(); ++extra) s += char(u8());
        if (!s.empty() && s.back() == 1) s.pop_back();
        if (!s.empty() && s.back() == 0) s.pop_back();
        return s;
    }
    bool atEnd() const { return pos >= n_; }
    size_t size() const { return n_; }
    const uint8_t* at(size_t p) const { return d_ + p; }

private:
    const uint8_t* d_;
    size_t n_;
};

bool inRange(const Program& p, int n, int entry) {
    const NumberRange& r = p.library.NumberRanges[size_t(entry)];
    return r.Last > 0 && n >= r.First && n <= r.Last;
}

int entryClass(int n) {
    if (n <= 1999 || n >= 13000) return 0;
    if (n >= 10200 && n <= 12999) return 1;
    if (n >= 7200 && n <= 10199) return 2;
    return 3;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string SafeFileName(const std::string& storedPath) {
    size_t cut = storedPath.find_last_of("/\\");
    std::string name = cut == std::string::npos ? storedPath : storedPath.substr(cut + 1);
    std::string clean;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) clean += c;
    if (clean.empty() || clean == "." || clean == "..") clean = "wave.wav";
    return clean;
}

int32_t MixLengthValue(const Program& p) {
    int64_t e = 0;
    for (int track = 0; track < 16; ++track) {
        const Track& t = p.arrangement.Tracks[size_t(track)];
        for (int i = 0; i < t.Count; ++i) {
            const PlacedSample& s = t.Events[size_t(i)];
            int bars = s.SampleNo >= 0 && s.SampleNo < kSampleSlots ? p.library.Samples.Bars[size_t(s.SampleNo)] : 0;
            int64_t end = int64_t(s.Position) + int64_t(bars) * kTicksPerBar - s.CutEnd;
            if (i + 1 < t.Count) end = std::min<int64_t>(end, t.Events[size_t(i) + 1].Position);
            e = std::max(e, end);
        }
    }
    return int32_t(std::nearbyint(double(e) / kTicksPerBar * (1.7142857142857142 * p.mix.Settings.Tempo / 140.0)));
}

std::vector<uint8_t> EncodeMix(Program& p, bool plus) {
    const MixSettings& m = p.mix.Settings;
    const SampleTable& st = p.library.Samples;
    Writer w;
    w.i32(kMixMagic);
    w.i32(MixLengthValue(p));
    w.i16(140);
    w.i32(m.Tempo);
    std::string digits;
    for (int entry = 10; entry <= 16; ++entry) {
        bool used = false;
        for (const Track& t : p.arrangement.Tracks)
            for (int i = 0; i < t.Count && !used; ++i) used = inRange(p, t.Events[size_t(i)].SampleNo, entry);
        digits += used ? '1' : '0';
    }
    // The marker is made anew on every save: a composer read back with its old marker keeps only
    // the name, so saving twice does not grow the field.
    std::string composer = m.Composer.substr(0, m.Composer.find('\0'));
    // Fields of later versions follow, each after a byte 0, where older readers stop reading the name.
    w.str(composer + std::string(1, '\0') + "#SKKENNUNG#:" + digits + (m.KeyLock ? kKeyLockField : ""));
    w.str(m.SongName);
    for (int track = 0; track < 18; ++track) {
        w.i16(m.Pan[size_t(track)]);
        w.i16(m.TrackVolume[size_t(track)]);
    }
    w.i16(plus ? -1 : 0);
    w.str("Lumo Nubo 2.0");
    w.i16(9);
    for (int entry = 10; entry <= 19; ++entry) {
        const NumberRange& r = p.library.NumberRanges[size_t(entry)];
        w.i32(r.First);
        w.i32(r.Last);
        w.str(r.Name);
    }
    for (const MixExtraRecord& r : p.mix.MixExtraTable) {
        w.str(r.TextA);
        w.i16(r.ValueA);
        w.str(r.TextB);
        w.i16(r.C);
        w.i16(r.E);
        w.i16(r.F);
        w.i16(r.D);
    }
    w.bytes(p.mix.DrumEffectSwitches.data(), 18);

    size_t field14 = w.out.size();
    w.i32(0);
    std::vector<std::string> waves;
    std::unordered_set<std::string> listed;
    for (int track = 0; track < kTrackCount; ++track) {
        Track& t = p.arrangement.Tracks[size_t(track)];
        w.u8(uint8_t(track + 1));
        w.i32(t.Count);
        for (int i = 0; i < t.Count; ++i) {
            PlacedSample& s = t.Events[size_t(i)];
            if (s.Position < 0) s.Position = 0;
            int cls = entryClass(s.SampleNo);
            w.u8(uint8_t(cls));
            if (s.CutStart == 0 && s.CutEnd == 0 && s.Volume == 0) {
                w.i32(~s.Position);
                w.i16(s.SampleNo);
            } else {
                w.i32(s.Position);
                w.i16(s.SampleNo);
                w.i32(s.CutStart);
                w.i32(s.CutEnd);
                w.i16(s.Volume);
            }
            size_t n = size_t(s.SampleNo);
            if (cls == 1) {
                w.str(st.FilePath[n]);
                w.str(st.Name[n]);
                w.str(st.Name2[n]);
                w.i16(st.SoundGroup[n]);
                w.i32(st.Bars[n]);
                w.i16(st.SortKey[n]);
                // Each file once; paths differing only in case are two files here.
                if (listed.insert(st.FilePath[n]).second) waves.push_back(st.FilePath[n]);
            } else if (cls == 2) {
                // The reader expects a block and two strings after a class-2 entry; writing
                // them keeps such files readable.
                for (int k = 0; k < 20; ++k) w.u8(0);
                w.str("");
                w.str("");
            }
        }
    }
    w.at32(field14, int64_t(w.out.size() - field14));
    w.i32(kMixEndMarker);
    if (plus) {
        w.i32(int64_t(waves.size()));
        for (const std::string& path : waves) {
            std::vector<uint8_t> bytes;
            ReadWholeFile(ToNativePath(path), bytes);
            w.str(path);
            w.i32(int64_t(bytes.size()));
            w.bytes(bytes.data(), bytes.size());
        }
    }
    return w.out;
}

bool WriteMix(Program& p, const std::string& path, bool plus) {
    std::vector<uint8_t> bytes = EncodeMix(p, plus);
    // The undo file and the recovery mix are the user's alone; a mix saved anywhere else is shared.
    std::string native = ToNativePath(path);
    auto inside = [&](const std::string& dir) { return !dir.empty() && native.rfind(ToNativePath(dir), 0) == 0; };
    FileAccess access = inside(p.start.TempDir) || inside(p.start.WindowsDir) ? FileAccess::Private : FileAccess::Shared;
    return WriteFileAtomically(native, bytes.data(), bytes.size(), access);
}

std::string ReadOldMixTitle(const uint8_t* data, size_t size) {
    Reader r(data, size);
    r.i16();
    for (int block = 0; block < 2; ++block)
        for (int i = 0; i < 351 * 8 && !r.atEnd(); ++i) r.i16();
    int sub = r.i16();
    int t = r.i16();
    std::string title;
    if (t > 0) {
        if (sub == 2568) {
            title = r.str();
        } else {
            uint16_t len = uint16_t(r.i16());
            if (len < 400)
                for (uint16_t i = 0; i < len && !r.atEnd(); ++i) title += char(r.u8());
        }
    }
    size_t a = title.find_first_not_of(" \t\r\n"), b = title.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : title.substr(a, b - a + 1);
}

namespace {

// A stored name no file system takes (over 255 bytes; the unpacked file also needs room for a
// number and the temporary's prefix and suffix) is cut in its stem, never inside a UTF-8 character.
std::string FitNameLength(const std::string& name) {
    constexpr size_t kMaxName = 200;
    if (name.size() <= kMaxName) return name;
    size_t dot = name.rfind('.');
    std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    size_t keep = kMaxName - ext.size();
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + ext;
}

// One wave of the wave section: the path it was saved from and the file it became (empty when it
// was not unpacked).
struct UnpackedWave {
    std::string stored;
    std::string path;
};

// What the wave folder holds, read once per load, so that each stored wave costs the same however
// many share its name. Names are compared without regard to case: samples are told apart that way
// (two files differing only in case would play one sound), and so are names on some file systems.
class WaveFolderIndex {
public:
    explicit WaveFolderIndex(std::string folder) : folder_(std::move(folder)) {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            taken_.insert(lower(name));
            std::error_code kind;
            if (it->is_regular_file(kind)) {
                uintmax_t size = it->file_size(kind);
                if (!kind) unhashed_[size].push_back(name);
            }
        }
    }

    struct Place {
        std::string name;
        bool found = false;  // a file with these bytes; else a free name
        int planned = -1;    // found among the files this load writes: its place among them
    };
    // The file of this name (or of its numbered names: rec.wav, rec0.wav, rec1.wav, ...) that
    // holds exactly these bytes; else the first of those names that is free.
    Place Find(const std::string& name, const uint8_t* bytes, size_t size, size_t hash) {
        Chain chain = chainOf(name);
        hashFilesOfSize(size);
        auto found = byContent_.find(Key{size, hash});
        const Entry* best = nullptr;
        int bestIndex = 0;
        if (found != byContent_.end())
            for (const Entry& e : found->second) {
                int index = 0;
                if (!chain.Holds(lower(e.name), index) || index >= chain.free) continue;
                if (best && index >= bestIndex) continue;
                if (!sameBytes(e, bytes, size)) continue;
                best = &e;
                bestIndex = index;
            }
        if (best) return Place{best->name, true, best->planned};
        return Place{chain.Candidate(chain.free)};
    }

    // A name chosen for a new file: taken from now on, and found by its bytes by later waves.
    void Planned(const std::string& name, const uint8_t* bytes, size_t size, size_t hash, int planned) {
        taken_.insert(lower(name));
        byContent_[Key{size, hash}].push_back(Entry{name, planned, bytes});
    }
    // A name that something else took meanwhile (seen just before writing).
    void Taken(const std::string& name) { taken_.insert(lower(name)); }

private:
    struct Key {
        size_t size, hash;
        bool operator==(const Key& o) const { return size == o.size && hash == o.hash; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return k.hash ^ (k.size * 0x9E3779B97F4A7C15ull); }
    };
    struct Entry {
        std::string name;
        int planned = -1;                // a file this load writes: its place among the writes
        const uint8_t* bytes = nullptr;  // its bytes, for a file this load writes
    };
    // A stored name's numbered names, lower case; `free` is the first number not taken (-1 is
    // the name itself).
    struct Chain {
        std::string stem, ext;  // as stored
        std::string lowStem, lowExt;
        int free = -1;
        std::string Candidate(int i) const { return i < 0 ? stem + ext : stem + std::to_string(i) + ext; }
        bool Holds(const std::string& low, int& index) const {
            if (low.size() < lowStem.size() + lowExt.size() || low.compare(0, lowStem.size(), lowStem) != 0 ||
                low.compare(low.size() - lowExt.size(), lowExt.size(), lowExt) != 0)
                return false;
            std::string digits = low.substr(lowStem.size(), low.size() - lowStem.size() - lowExt.size());
            if (digits.empty()) {
                index = -1;
                return true;
            }
            if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos ||
                (digits.size() > 1 && digits[0] == '0'))
                return false;
            index = std::stoi(digits);
            return true;
        }
    };

    Chain chainOf(const std::string& name) {
        Chain c;
        size_t dot = name.rfind('.');
        c.stem = dot == std::string::npos ? name : name.substr(0, dot);
        c.ext = dot == std::string::npos ? "" : name.substr(dot);
        c.lowStem = lower(c.stem);
        c.lowExt = lower(c.ext);
        // Only ever taken, never freed, during a load: the first free number only grows.
        int& free = freeFrom_.try_emplace(lower(name), -1).first->second;
        while (taken_.count(lower(c.Candidate(free)))) ++free;
        c.free = free;
        return c;
    }

    // Files already in the folder are read when a wave of their size comes, each at most once.
    void hashFilesOfSize(size_t size) {
        auto it = unhashed_.find(size);
        if (it == unhashed_.end()) return;
        std::vector<uint8_t> data;
        for (const std::string& name : it->second)
            if (ReadWholeFile(folder_ + name, data, size) && data.size() == size)
                byContent_[Key{size, std::hash<std::string_view>{}(view(data.data(), size))}].push_back(Entry{name});
        unhashed_.erase(it);
    }

    bool sameBytes(const Entry& e, const uint8_t* bytes, size_t size) const {
        if (e.bytes) return std::memcmp(e.bytes, bytes, size) == 0;
        std::vector<uint8_t> onDisk;
        return ReadWholeFile(folder_ + e.name, onDisk, size) && onDisk.size() == size &&
               std::equal(onDisk.begin(), onDisk.end(), bytes);
    }

    static std::string_view view(const uint8_t* p, size_t n) { return {reinterpret_cast<const char*>(p), n}; }

    std::string folder_;
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, int> freeFrom_;
    std::unordered_map<uintmax_t, std::vector<std::string>> unhashed_;
    std::unordered_map<Key, std::vector<Entry>, KeyHash> byContent_;
};

// Unpacks the wave file section into folder. A file there is the same wave only when its bytes
// are (another mix's rec.wav of equal size is another recording); otherwise the wave goes to the
// next free name: rec.wav, rec0.wav, rec1.wav, ...
std::vector<UnpackedWave> unpackWaves(Program& p, Reader& r, const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<UnpackedWave> waves;
    std::error_code ec;
    fs::create_directories(folder, ec);
    int64_t freeMb = FreeMegabytes(folder);
    int64_t freeBytes = freeMb < 0 ? -1 : freeMb * 1024 * 1024;
    WaveFolderIndex index(folder);
    std::vector<FileContent> writes;
    std::vector<int> writeOf;  // per wave: its place among the writes, or -1 (a file already there)
    int32_t k = r.i32();
    TestPoint("unpacking");
    // The session ends: the files still to come are left for a load that can finish.
    auto goOn = [] { return !SessionEnding(); };
    for (int32_t f = 0; f < k && !r.overrun && goOn(); ++f) {
        std::string stored = r.str();
        int32_t m = r.i32();
        if (m < 0 || r.overrun || size_t(m) > r.size() - r.pos) break;
        const uint8_t* bytes = r.at(r.pos);
        r.skip(size_t(m));
        if (freeBytes < m) {
            p.dialogs.MsgBox(p.Text(M_UNPACK_FULL), p.Text(M_UNPACK_FULL_T), MsgButtons::Ok, MsgIcon::Warning);
            break;
        }
        std::string name = FitNameLength(SafeFileName(stored));
        size_t hash = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), size_t(m)));
        WaveFolderIndex::Place place = index.Find(name, bytes, size_t(m), hash);
        // A free name that is no longer free (another program, a name the listing did not show).
        while (!place.found && fs::exists(fs::symlink_status(folder + place.name, ec))) {
            index.Taken(place.name);
            place = index.Find(name, bytes, size_t(m), hash);
        }
        int write = place.planned;
        if (!place.found) {
            write = int(writes.size());
            index.Planned(place.name, bytes, size_t(m), hash, write);
            writes.push_back({folder + place.name, bytes, size_t(m)});
            freeBytes -= m;
        }
        waves.push_back({stored, folder + place.name});
        writeOf.push_back(write);
    }
    std::vector<bool> placed = WriteFilesAtomically(writes);
    for (size_t i = 0; i < waves.size(); ++i)
        if (writeOf[i] >= 0 && !placed[size_t(writeOf[i])]) waves[i].path.clear();
    return waves;
}

// The unpacked file of an entry's wave: the wave stored under the entry's own path; else (mixes
// from older writers and other machines) one stored under that path in another case, else one of
// the same file name; else the entry's path as it stands.
class UnpackedLookup {
public:
    explicit UnpackedLookup(const std::vector<UnpackedWave>& waves) : waves_(waves) {
        for (size_t i = 0; i < waves.size(); ++i) {
            exact_.try_emplace(waves[i].stored, i);
            anyCase_.try_emplace(lower(waves[i].stored), i);
            byName_.try_emplace(lower(SafeFileName(waves[i].stored)), i);
        }
    }
    std::string PathFor(const std::string& path) const {
        const size_t* i = find(exact_, path);
        if (!i) i = find(anyCase_, lower(path));
        if (!i) i = find(byName_, lower(SafeFileName(path)));
        return i && !waves_[*i].path.empty() ? waves_[*i].path : path;
    }

private:
    static const size_t* find(const std::unordered_map<std::string, size_t>& map, const std::string& key) {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }

    const std::vector<UnpackedWave>& waves_;
    std::unordered_map<std::string, size_t> exact_, anyCase_, byName_;
};

}  // namespace

namespace {

// Everything a mix file says, read and checked before any of it reaches the program.
struct ParsedMix {
    struct Entry {
        PlacedSample s;
        int cls = 0;
        std::string path, name, name2;  // class 1: the user sample's file and labels
        int group = 0, sortKey = 0;
    };
    MixSettings settings;
    std::array<MixExtraRecord, 10> extra;
    std::array<uint8_t, 18> drumSwitches{};
    bool waves = false;
    size_t waveSection = 0;  // where the wave files start; 0 when there are none
    std::array<std::vector<Entry>, kTrackCount> tracks;
};

enum class ParseResult { Ok, OldFormat, Damaged };

ParseResult parseMix(const uint8_t* data, size_t size, const std::array<MixExtraRecord, 10>& currentExtra,
                     ParsedMix& m) {
    Reader r(data, size);
    int magic = r.i16();
    int magic2 = r.i16();
    if (magic != kMixMagic || magic2 != 0 || r.overrun)
        return magic >= 2567 && magic <= 2570 ? ParseResult::OldFormat : ParseResult::Damaged;
    r.i32();  // length value
    r.i16();  // 140
    // The tempo acts as a pitch and a divisor everywhere: a stored one outside 120..160 is brought in.
    m.settings.Tempo = std::clamp(r.i32(), 120, 160);
    m.settings.Composer = r.str();
    m.settings.KeyLock = m.settings.Composer.find(kKeyLockField) != std::string::npos;
    m.settings.SongName = r.str();
    for (int track = 0; track < 18; ++track) {
        m.settings.Pan[size_t(track)] = r.i16();
        m.settings.TrackVolume[size_t(track)] = r.i16();
    }
    m.waves = r.i16() == -1;
    r.str();
    int n = r.i16();
    for (int i = 0; i <= n && i < 1000 && !r.overrun; ++i) {
        r.i32();
        r.i32();
        r.str();
    }
    m.extra = currentExtra;
    for (MixExtraRecord& x : m.extra) {
        r.str();  // text A and value A are skipped: they keep what they held
        r.i16();
        x.TextB = r.str();
        x.C = r.i16();
        x.E = r.i16();
        x.F = r.i16();
        x.D = r.i16();
    }
    for (uint8_t& b : m.drumSwitches) b = r.u8();
    size_t g = r.pos;
    int32_t skipTo = r.i32();
    if (m.waves && skipTo >= 0 && g + size_t(skipTo) + 4 <= size) m.waveSection = g + size_t(skipTo) + 4;

    for (int track = 0; track < kTrackCount && !r.overrun; ++track) {
        r.u8();
        int32_t c = std::clamp(r.i32(), 0, kMaxPlaced);
        for (int i = 0; i < c && !r.overrun; ++i) {
            ParsedMix::Entry e;
            e.cls = r.u8();
            int32_t first = r.i32();
            if (first < 0) {
                e.s.Position = ~first;
                e.s.SampleNo = r.i16();
            } else {
                e.s.Position = first;
                e.s.SampleNo = r.i16();
                e.s.CutStart = r.i32();
                e.s.CutEnd = r.i32();
                e.s.Volume = r.i16();
            }
            if (e.cls == 1) {
                e.path = r.str();
                e.name = r.str();
                e.name2 = r.str();
                e.group = r.i16();
                r.i32();  // bars: measured again from the file
                e.sortKey = r.i16();
            } else if (e.cls == 2) {
                r.skip(20);
                r.str();
                r.str();
            }
            m.tracks[size_t(track)].push_back(std::move(e));
        }
    }
    if (r.i32() != kMixEndMarker || r.overrun) return ParseResult::Damaged;
    return ParseResult::Ok;
}

}  // namespace

// The message about a file that is no mix this program can read names it first.
static void reportUnreadable(Program& p, const std::string& shownName) {
    p.dialogs.MsgBox(shownName.empty() ? p.Text(M_UNREADABLE) : shownName + "\r\n" + p.Text(M_UNREADABLE), p.Text(M_TITLE), MsgButtons::Ok,
                     MsgIcon::Warning);
}

bool ReadMixBytes(Program& p, const uint8_t* data, size_t size, const std::string& waveFolderBase, MixReadScope scope,
                  const std::string& shownName) {
    // Read and check the whole file first: a damaged file changes nothing of the open mix.
    auto parsed = std::make_unique<ParsedMix>();
    ParseResult result = parseMix(data, size, p.mix.MixExtraTable, *parsed);
    if (result == ParseResult::OldFormat) {
        std::string title = ReadOldMixTitle(data, size);
        p.dialogs.MsgBox(p.Text(M_OLD_MIX) + " " + title + " " + p.Text(M_OLD_MIX2), p.Text(M_OLD_MIX_T), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (result != ParseResult::Ok) {
        reportUnreadable(p, shownName);
        return false;
    }
    ParsedMix& m = *parsed;

    std::vector<UnpackedWave> unpacked;
    if (m.waveSection > 0) {
        Reader section(data, size);
        section.pos = m.waveSection;
        std::string base = ToNativePath(waveFolderBase);
        std::string folder = base.empty() ? "MIXWAVES/" : WithSlash(base) + "MIXWAVES/";
        unpacked = unpackWaves(p, section, folder);
        if (SessionEnding()) return false;  // the open mix stays as it was
    }
    UnpackedLookup lookup(unpacked);

    p.arrangement.ClearTracks();
    if (scope == MixReadScope::Whole) {
        p.mix.Settings = m.settings;
        p.mix.MixExtraTable = m.extra;
        p.mix.DrumEffectSwitches = m.drumSwitches;
    }
    std::vector<bool> missingPack(17, false);
    std::vector<std::string> unusable;  // named files that are there (any kind) but cannot become samples
    std::map<std::string, int> entered;  // each file is entered (and asked about) once per load
    for (int track = 0; track < kTrackCount; ++track) {
        Track& t = p.arrangement.Tracks[size_t(track)];
        int kept = 0;
        for (ParsedMix::Entry& e : m.tracks[size_t(track)]) {
            PlacedSample s = e.s;
            bool keep = s.Position >= 0 && s.Position <= kLastPlaceableTick;
            if (e.cls == 1) {
                std::string path = e.path;
                if (m.waves) path = lookup.PathFor(path);
                auto known = entered.find(path);
                int no = !keep ? 0
                         : known != entered.end()
                             ? known->second
                             : (entered[path] = RegisterUserSample(p, path, e.name, e.name2, e.sortKey, e.group, false));
                std::error_code there;
                if (no < 1 && keep && std::filesystem::exists(ToNativePath(path), there) &&
                    std::find(unusable.begin(), unusable.end(), path) == unusable.end())
                    unusable.push_back(path);
                if (no < 1) keep = false;
                s.SampleNo = int16_t(no);
            } else if (e.cls != 2 && (s.SampleNo < 0 || s.SampleNo >= kSampleSlots || p.library.Samples.Source[size_t(s.SampleNo)] == 0)) {
                for (int entry = 10; entry <= 16; ++entry)
                    if (inRange(p, s.SampleNo, entry)) missingPack[size_t(entry)] = true;
                keep = false;
            }
            // Cuts must leave part of the sample: anything else is damage, not an arrangement.
            if (keep && (s.CutStart != 0 || s.CutEnd != 0)) {
                int64_t length = int64_t(p.library.Samples.Bars[size_t(s.SampleNo)]) * kTicksPerBar;
                if (s.CutStart < 0 || s.CutEnd < 0 || int64_t(s.CutStart) + s.CutEnd >= length) keep = false;
            }
            if (keep && kept > 0 && t.Events[size_t(kept) - 1].Position >= s.Position) keep = false;
            if (!keep) continue;
            s.Selected = 0;
            t.Events[size_t(kept++)] = s;
        }
        t.Count = kept;
        t.Events[size_t(kept)] = PlacedSample{};
        p.arrangement.TrackDirty[size_t(track)] = true;
    }
    std::string packs;
    for (int entry = 10; entry <= 16; ++entry)
        if (missingPack[size_t(entry)]) packs += p.library.NumberRanges[size_t(entry)].Name + "\r\n";
    if (!packs.empty())
        p.dialogs.MsgBox(p.Text(M_MISSING_PACKS) + "\r\n" + packs + "\r\n" + p.Text(M_MISSING_PACKS2), p.Text(M_MISSING_PACKS_T), MsgButtons::Ok,
                         MsgIcon::Warning);
    if (!unusable.empty()) {
        std::string names;
        for (size_t i = 0; i < unusable.size() && i < 5; ++i) {
            const std::string kind = SpecialFileKind(ToNativePath(unusable[i]));
            names += "\r\n" + unusable[i] + (kind.empty() ? "" : " (" + kind + ")");
        }
        if (unusable.size() > 5) names += "\r\n...";
        p.dialogs.MsgBox(p.Text(M_WAVE_UNUSABLE) + names, p.Text(M_WAVE_UNUSABLE_T), MsgButtons::Ok, MsgIcon::Warning);
    }
    return true;
}

bool ReadMix(Program& p, const std::string& path, const std::string& waveFolderBase, MixReadScope scope) {
    std::string native = ToNativePath(path);
    // A missing file is no mix (the start goes on with an empty one); a folder, a FIFO or a
    // device named as one is said to be what it is.
    if (!FileExists(native)) {
        struct stat there{};
        if (::lstat(native.c_str(), &there) == 0) reportUnreadable(p, native + " (" + SpecialFileKind(native) + ")");
        return false;
    }
    std::vector<uint8_t> bytes;
    // A mix with its wave files may be large: a session that ends stops the read.
    if (!ReadWholeFile(native, bytes, kMaxMixBytes, [] { return !SessionEnding(); })) {
        if (SessionEnding()) return false;
        reportUnreadable(p, native);
        return false;
    }
    return ReadMixBytes(p, bytes.data(), bytes.size(), waveFolderBase, scope, native);
}

}  // namespace nubo
