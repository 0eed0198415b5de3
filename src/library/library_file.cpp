#include "library/library_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "library/archives.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "program/program.h"
#include "program/units.h"

namespace nubo {

namespace {

struct Value {
    std::string text;
    bool quoted = false;
};

// Splits the file into values the way the old sequential reader did: a quoted string runs to its
// closing quote, anything else to the next comma or line end; a line holding nothing is one empty
// value.
std::vector<Value> SplitValues(std::string_view s) {
    std::vector<Value> out;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    size_t pos = 0;
    while (pos < s.size()) {
        size_t eol = s.find('\n', pos);
        std::string_view line = s.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? s.size() : eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            out.push_back({});
            continue;
        }
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isBlank(line[i])) ++i;
            Value v;
            if (i < line.size() && line[i] == '"') {
                v.quoted = true;
                size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) close = line.size();
                v.text = std::string(line.substr(i + 1, close - i - 1));
                // Anything between the closing quote and the next comma belongs to nothing.
                size_t comma = line.find(',', close);
                i = comma == std::string_view::npos ? line.size() : comma + 1;
            } else {
                size_t comma = line.find(',', i);
                std::string_view t = line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
                while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
                v.text = std::string(t);
                i = comma == std::string_view::npos ? line.size() : comma + 1;
            }
            out.push_back(std::move(v));
        }
    }
    return out;
}

// A whole decimal number within [lo, hi]; anything else is a damaged value.
bool ToNumber(const Value& v, int64_t lo, int64_t hi, int64_t& out) {
    std::string_view t = v.text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    int64_t x = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), x);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || x < lo || x > hi) return false;
    out = x;
    return true;
}

void KeepIfSet(std::string& setting, const Value& v) {
    if (!v.text.empty()) setting = v.text;
}

constexpr int64_t kI16Lo = std::numeric_limits<int16_t>::min(), kI16Hi = std::numeric_limits<int16_t>::max();
constexpr int64_t kI32Lo = std::numeric_limits<int32_t>::min(), kI32Hi = std::numeric_limits<int32_t>::max();

void Quote(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s)
        if (c != '"' && c != '\r' && c != '\n') out += c;  // the format has no way to carry these
    out += "\"\r\n";
}

void Number(std::string& out, int64_t v) {
    out += std::to_string(v);
    out += "\r\n";
}

}  // namespace

void ReadLibraryText(Program& p, std::string_view text) {
    std::vector<Value> v = SplitValues(text);
    Library& lib = p.library;
    SampleTable& t = lib.Samples;
    size_t k = 0;
    auto header = [&](size_t i) -> const Value* { return i < v.size() ? &v[i] : nullptr; };
    if (auto x = header(0)) KeepIfSet(p.start.SampleDir, *x);
    if (auto x = header(1)) KeepIfSet(p.start.MixPath, *x);
    if (auto x = header(2)) {
        if (x->text == "#FALSE#") lib.QuickHelp = false;
        else if (x->text == "#TRUE#") lib.QuickHelp = true;
    }
    for (int i = 0; i < 4; ++i)
        if (auto x = header(size_t(3 + i))) KeepIfSet(lib.LibraryText[size_t(i)], *x);
    for (int i = 0; i < 4; ++i)
        if (auto x = header(size_t(7 + i))) KeepIfSet(lib.ExtraArchivePath[size_t(i)], *x);
    if (auto x = header(11)) KeepIfSet(lib.MainArchiveEngineName, *x);
    k = 14;  // items 13 (empty) and 14 ("[SAMPLES]") are skipped unread

    // Records of 12 values; the terminator of the last one may be missing at the end of the file.
    while (k + 11 <= v.size()) {
        const Value* r = &v[k];
        k += 12;
        int64_t n, source, offset, length, bars, group, sortKey;
        bool ok = ToNumber(r[0], 0, kSampleSlots - 1, n) && ToNumber(r[1], kI16Lo, kI16Hi, source) &&
                  ToNumber(r[3], kI32Lo, kI32Hi, offset) && ToNumber(r[4], 0, kI32Hi, length) &&
                  ToNumber(r[7], 0, kBarCount, bars) && ToNumber(r[8], kI16Lo, kI16Hi, group) &&
                  ToNumber(r[10], kI16Lo, kI16Hi, sortKey);
        if (!ok) continue;  // a damaged record is skipped whole
        size_t i = size_t(n);
        t.Source[i] = int16_t(source);
        t.Info[i] = r[2].text;
        // A wave file's stored offset means nothing (it once held a handle): never trust it as one.
        t.Offset[i] = source == kSourceFile ? 0 : int32_t(offset);
        t.ByteLength[i] = int32_t(length);
        t.Name[i] = r[5].text;
        t.Name2[i] = r[6].text;
        t.Bars[i] = int32_t(bars);
        t.SoundGroup[i] = int16_t(group);
        t.FilePath[i] = r[9].text;
        t.SortKey[i] = int16_t(sortKey);
    }
}

bool ReadLibraryFile(Program& p, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, size_t(64) << 20)) return false;
    ReadLibraryText(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

void LoadZEBs(Program& p, std::string_view) {
    std::string user = p.start.WindowsDir + "l_demo20.inf";
    // A missing library file leaves the table empty and the settings unchanged.
    ReadLibraryFile(p, FileExists(user) ? user : p.start.RootDir + "zeb/l_demo20.inf");
}

std::string LibraryFileText(Program& p) {
    Library& lib = p.library;
    SampleTable& t = lib.Samples;
    std::string out;
    out.reserve(1 << 16);
    Quote(out, p.start.SampleDir);
    Quote(out, p.start.MixPath);
    out += lib.QuickHelp ? "#TRUE#\r\n" : "#FALSE#\r\n";
    for (const std::string& s : lib.LibraryText) Quote(out, s);
    for (const std::string& s : lib.ExtraArchivePath) Quote(out, s);
    Quote(out, lib.MainArchiveEngineName);
    Quote(out, "");
    Quote(out, "[SAMPLES]");
    for (int n = 1; n < kSampleSlots; ++n) {
        size_t i = size_t(n);
        if (t.Source[i] == 0) continue;
        if (!t.FilePath[i].empty()) {
            CloseSampleFile(p, n);  // a file handle means nothing in the next run
            t.Offset[i] = 0;
        }
        Number(out, n);
        Number(out, t.Source[i]);
        Quote(out, t.Info[i]);
        Number(out, t.Offset[i]);
        Number(out, t.ByteLength[i]);
        Quote(out, t.Name[i]);
        Quote(out, t.Name2[i]);
        Number(out, t.Bars[i]);
        Number(out, t.SoundGroup[i]);
        Quote(out, t.FilePath[i]);
        Number(out, t.SortKey[i]);
        Quote(out, "");
    }
    return out;
}

bool WriteLibraryFile(Program& p, const std::string& path) {
    return WriteFileAtomically(path, LibraryFileText(p), FileAccess::Private);
}

void SetPixelWidths(Program& p) {
    SampleTable& t = p.library.Samples;
    int ppb = p.start.LayoutDivisor > 0 ? 1000 / p.start.LayoutDivisor : 50;
    for (size_t i = 0; i < size_t(kSampleSlots); ++i)
        t.PixelWidth[i] = int32_t(std::min<int64_t>(int64_t(t.Bars[i]) * ppb, std::numeric_limits<int32_t>::max()));
}

}  // namespace nubo
