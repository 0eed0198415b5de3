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

// A whole decimal number within [lo, hi]; anything else is a damaged value.
bool ToNumber(const std::string& v, int64_t lo, int64_t hi, int64_t& out) {
    std::string_view t = v;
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

void KeepIfSet(std::string& setting, const std::string& v) {
    if (!v.empty()) setting = v;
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

// Values as the file has always been read: a quoted string runs to its closing quote (or the line
// end), anything else to the next comma or line end, without the blanks around it; a line holding
// nothing but blanks is one empty value, and a comma ending a line ends its last value.
void LibraryTextReader::Feed(std::string_view piece) {
    for (char c : piece) {
        if (heldCr_) {
            heldCr_ = false;
            if (c == '\n') {
                endLine();
                continue;
            }
            take('\r');
        }
        if (c == '\n') endLine();
        else if (c == '\r') {
            lineStarted_ = true;
            heldCr_ = true;
        } else {
            take(c);
        }
    }
}

void LibraryTextReader::Finish() {
    heldCr_ = false;  // the last line's own carriage return
    if (lineStarted_) endLine();
    if (inRecord_ == 11) record();
    inRecord_ = 0;
}

void LibraryTextReader::take(char c) {
    lineStarted_ = true;
    const bool blank = c == ' ' || c == '\t';
    auto append = [&] {
        if (text_.size() < kMaxValue) text_ += c;
    };
    switch (state_) {
        case State::AfterComma:
        case State::Lead:
            if (blank) {
                state_ = State::Lead;
            } else if (c == '"') {
                state_ = State::Quoted;
            } else if (c == ',') {
                endValue();
                state_ = State::AfterComma;
            } else {
                state_ = State::Unquoted;
                append();
                kept_ = text_.size();
            }
            return;
        case State::Unquoted:
            if (c == ',') {
                endValue();
                state_ = State::AfterComma;
                return;
            }
            append();
            if (!blank) kept_ = text_.size();
            return;
        case State::Quoted:
            if (c == '"') {
                kept_ = text_.size();
                endValue();
                state_ = State::AfterQuote;
            } else {
                append();
            }
            return;
        case State::AfterQuote:
            // Anything between the closing quote and the next comma belongs to nothing.
            if (c == ',') state_ = State::AfterComma;
            return;
    }
}

void LibraryTextReader::endLine() {
    switch (state_) {
        case State::Lead:  // also a line of nothing but blanks, or none at all
        case State::Unquoted:
            endValue();
            break;
        case State::Quoted:  // no closing quote: the string runs to the line end
            kept_ = text_.size();
            endValue();
            break;
        case State::AfterQuote:
        case State::AfterComma:
            break;
    }
    state_ = State::Lead;
    lineStarted_ = false;
}

void LibraryTextReader::endValue() {
    text_.resize(std::min(kept_, text_.size()));
    value(text_);
    text_.clear();
    kept_ = 0;
}

void LibraryTextReader::value(std::string& text) {
    const size_t k = count_++;
    if (k >= 14) {
        record_[inRecord_++].swap(text);
        if (inRecord_ == 12) {
            record();
            inRecord_ = 0;
        }
        return;
    }
    Library& lib = p_.library;
    // Items 13 (empty) and 14 ("[SAMPLES]") are skipped unread.
    if (k == 0) KeepIfSet(p_.start.SampleDir, text);
    else if (k == 1) KeepIfSet(p_.start.MixPath, text);
    else if (k == 2) {
        if (text == "#FALSE#") lib.QuickHelp = false;
        else if (text == "#TRUE#") lib.QuickHelp = true;
    } else if (k <= 6) KeepIfSet(lib.LibraryText[k - 3], text);
    else if (k <= 10) KeepIfSet(lib.ExtraArchivePath[k - 7], text);
    else if (k == 11) KeepIfSet(lib.MainArchiveEngineName, text);
}

// A record of 12 values (the last one's terminator may be missing at the end of the file).
void LibraryTextReader::record() {
    const std::string* r = record_;
    SampleTable& t = p_.library.Samples;
    int64_t n, source, offset, length, bars, group, sortKey;
    bool ok = ToNumber(r[0], 0, kSampleSlots - 1, n) && ToNumber(r[1], kI16Lo, kI16Hi, source) &&
              ToNumber(r[3], kI32Lo, kI32Hi, offset) && ToNumber(r[4], 0, kI32Hi, length) &&
              ToNumber(r[7], 0, kBarCount, bars) && ToNumber(r[8], kI16Lo, kI16Hi, group) &&
              ToNumber(r[10], kI16Lo, kI16Hi, sortKey);
    if (!ok) return;  // a damaged record is skipped whole
    size_t i = size_t(n);
    t.Source[i] = int16_t(source);
    t.Info[i] = r[2];
    // A wave file's stored offset means nothing (it once held a handle): never trust it as one.
    t.Offset[i] = source == kSourceFile ? 0 : int32_t(offset);
    t.ByteLength[i] = int32_t(length);
    t.Name[i] = r[5];
    t.Name2[i] = r[6];
    t.Bars[i] = int32_t(bars);
    t.SoundGroup[i] = int16_t(group);
    t.FilePath[i] = r[9];
    t.SortKey[i] = int16_t(sortKey);
}

void ReadLibraryText(Program& p, std::string_view text) {
    LibraryTextReader reader(p);
    reader.Feed(text);
    reader.Finish();
}

bool ReadLibraryFile(Program& p, const std::string& path) {
    LibraryTextReader reader(p);
    bool ok = ReadFileInPieces(path, size_t(64) << 20, [&](std::string_view piece) { reader.Feed(piece); });
    if (ok) reader.Finish();
    return ok;
}

void LoadZEBs(Program& p) {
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
