#include "mixfile/mix_format.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "arrangement/tracks.h"
#include "platform/files.h"
#include "platform/session_end.h"
#include "platform/test_points.h"
#include "program/program.h"
#include "studios/user_samples.h"

namespace nubo {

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
    return int32_t(std::nearbyint(double(e) / 128.0 * (1.7142857142857142 * p.mix.Settings.Tempo / 140.0)));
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
    w.str(composer + std::string(1, '\0') + "#SKKENNUNG#:" + digits);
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
                std::string key = lower(st.FilePath[n]);
                if (std::none_of(waves.begin(), waves.end(), [&](const std::string& x) { return lower(x) == key; }))
                    waves.push_back(st.FilePath[n]);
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

// Unpacks the wave file section into folder; returns stored file name (lower case) -> path.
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

std::map<std::string, std::string> unpackWaves(Program& p, Reader& r, const std::string& folder) {
    std::map<std::string, std::string> names;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    int64_t freeMb = FreeMegabytes(folder);
    int64_t freeBytes = freeMb < 0 ? -1 : freeMb * 1024 * 1024;
    int32_t k = r.i32();
    TestPoint("unpacking");
    // The session ends: the files still to come are left for a load that can finish.
    auto goOn = [] { return !SessionEnding(); };
    for (int32_t f = 0; f < k && !r.overrun && goOn(); ++f) {
        std::string name = SafeFileName(r.str());
        int32_t m = r.i32();
        if (m < 0 || r.overrun || size_t(m) > r.size() - r.pos) break;
        if (freeBytes < m) {
            p.dialogs.MsgBox(p.Text(217), p.Text(218), MsgButtons::Ok, MsgIcon::Warning);
            break;
        }
        std::string key = lower(name);  // as the track entries name it
        name = FitNameLength(name);
        std::string target = folder + name;
        const uint8_t* bytes = r.at(r.pos);
        r.skip(size_t(m));
        // A file on disk is the same only when its bytes are: another mix's rec.wav of equal size is
        // another recording. Otherwise the next free name: rec.wav, rec0.wav, rec1.wav, ...
        auto same = [&](const std::string& path) {
            std::vector<uint8_t> onDisk;
            return fs::file_size(path, ec) == uintmax_t(m) && ReadWholeFile(path, onDisk) &&
                   onDisk.size() == size_t(m) && std::equal(onDisk.begin(), onDisk.end(), bytes);
        };
        size_t dot = name.rfind('.');
        std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : name.substr(dot);
        bool found = false;
        for (int i = 0; fs::exists(target, ec) && !found; ++i) {
            if (FileExists(target) && same(target)) found = true;
            else target = folder + stem + std::to_string(i) + ext;
        }
        if (found) {
            names[key] = target;
            continue;
        }
        if (WriteFileAtomically(target, bytes, size_t(m), FileAccess::Shared, goOn)) {
            names[key] = target;
            freeBytes -= m;
        }
    }
    return names;
}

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

bool ReadMixBytes(Program& p, const uint8_t* data, size_t size, const std::string& waveFolderBase, MixReadScope scope) {
    // Read and check the whole file first: a damaged file changes nothing of the open mix.
    auto parsed = std::make_unique<ParsedMix>();
    ParseResult result = parseMix(data, size, p.mix.MixExtraTable, *parsed);
    if (result == ParseResult::OldFormat) {
        std::string title = ReadOldMixTitle(data, size);
        p.dialogs.MsgBox(p.Text(170) + " " + title + " " + p.Text(171), p.Text(153), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (result != ParseResult::Ok) {
        p.dialogs.MsgBox(p.Text(7), p.Text(2), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    ParsedMix& m = *parsed;

    std::map<std::string, std::string> unpacked;
    if (m.waveSection > 0) {
        Reader section(data, size);
        section.pos = m.waveSection;
        std::string base = ToNativePath(waveFolderBase);
        std::string folder = base.empty() ? "MIXWAVES/" : WithSlash(base) + "MIXWAVES/";
        unpacked = unpackWaves(p, section, folder);
        if (SessionEnding()) return false;  // the open mix stays as it was
    }

    ClearArrangement(p);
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
                if (m.waves) {
                    auto it = unpacked.find(lower(SafeFileName(path)));
                    if (it != unpacked.end()) path = it->second;
                }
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
        p.dialogs.MsgBox(p.Text(246) + "\r\n" + packs + "\r\n" + p.Text(247), p.Text(248), MsgButtons::Ok,
                         MsgIcon::Warning);
    if (!unusable.empty()) {
        std::string names;
        for (size_t i = 0; i < unusable.size() && i < 5; ++i) names += "\r\n" + unusable[i];
        if (unusable.size() > 5) names += "\r\n...";
        p.dialogs.MsgBox(p.Text(293) + names, p.Text(294), MsgButtons::Ok, MsgIcon::Warning);
    }
    return true;
}

bool ReadMix(Program& p, const std::string& path, const std::string& waveFolderBase, MixReadScope scope) {
    std::string native = ToNativePath(path);
    if (!FileExists(native)) return false;
    std::vector<uint8_t> bytes;
    // A mix with its wave files may be large: a session that ends stops the read.
    if (!ReadWholeFile(native, bytes, kMaxMixBytes, [] { return !SessionEnding(); })) {
        if (SessionEnding()) return false;
        p.dialogs.MsgBox(p.Text(7), p.Text(2), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return ReadMixBytes(p, bytes.data(), bytes.size(), waveFolderBase, scope);
}

}  // namespace nubo
