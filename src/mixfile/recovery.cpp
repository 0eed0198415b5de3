/*
 * Builds and reads the trailer of the recovery file. EncodeRecovery appends a name block (the mix
 * path, then the mix name) to EncodeMix's bytes, followed by the block's length in four
 * little-endian bytes and the 8-byte tag. RecoveredMixName works back from the tag to the length
 * and then to the start of the block, so the mix bytes in front are never parsed.
 */
#include "mixfile/recovery.h"

#include <cerrno>
#include <cstring>

#include "mixfile/mix_format.h"
#include "platform/files.h"
#include "program/program.h"

namespace nubo {

namespace {

// Behind the name block: its length (32-bit) and this tag, so that it is found from the end.
constexpr char kTag[8] = {'N', 'U', 'B', 'O', 'P', 'A', 'T', 'H'};
constexpr size_t kMaxText = 16000;  // below the format's string limit

// The format's string field: a 16-bit length, the text, a byte 0 and a byte 1.
void putString(std::vector<uint8_t>& out, const std::string& text) {
    std::string t = text.substr(0, kMaxText);
    // The stored length counts the two closing bytes, so "ab" is written as 04 00 'a' 'b' 00 01.
    size_t length = t.size() + 2;
    out.push_back(uint8_t(length & 0xFF));
    out.push_back(uint8_t(length >> 8));
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(0);
    out.push_back(1);
}

bool getString(const uint8_t* data, size_t end, size_t& at, std::string& text) {
    if (end - at < 2) return false;
    size_t length = size_t(data[at]) | size_t(data[at + 1]) << 8;
    at += 2;
    // The length must cover the two closing bytes and stay within end, which also keeps the reads
    // of the closing bytes in bounds.
    if (length < 2 || length > end - at || data[at + length - 2] != 0 || data[at + length - 1] != 1) return false;
    text.assign(reinterpret_cast<const char*>(data + at), length - 2);
    at += length;
    return true;
}

}  // namespace

std::string RecoveryFile(const Program& p) {
    return p.start.WindowsDir.empty() ? "" : p.start.WindowsDir + "recovery.mix";
}

std::vector<uint8_t> EncodeRecovery(Program& p) {
    std::vector<uint8_t> out = EncodeMix(p, false);
    std::vector<uint8_t> names;
    putString(names, p.start.MixPath);
    putString(names, p.mix.MixName);
    out.insert(out.end(), names.begin(), names.end());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(names.size() >> shift));
    out.insert(out.end(), kTag, kTag + sizeof kTag);
    return out;
}

bool WriteRecovery(Program& p, std::string& error) {
    const std::string file = RecoveryFile(p);
    if (file.empty()) {
        error = "there is no config folder to keep it in";
        return false;
    }
    std::vector<uint8_t> bytes = EncodeRecovery(p);
    // Cleared so that a stale errno is not reported; EIO is used when the write fails without
    // setting errno.
    errno = 0;
    if (WriteFileAtomically(file, bytes.data(), bytes.size(), FileAccess::Private)) return true;
    error = file + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;
}

bool RecoveredMixName(const uint8_t* data, size_t size, std::string& path, std::string& name) {
    if (size < sizeof kTag + 4 || std::memcmp(data + size - sizeof kTag, kTag, sizeof kTag) != 0) return false;
    const size_t end = size - sizeof kTag - 4;
    size_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | data[end + size_t(i)];
    // A length larger than the bytes before the length field would put the start of the block
    // before the data.
    if (length > end) return false;
    size_t at = end - length;
    std::string p, n;
    // Both strings must fill the block exactly. Parsing into locals leaves path and name unchanged
    // when this fails.
    if (!getString(data, end, at, p) || !getString(data, end, at, n) || at != end) return false;
    path = p;
    name = n;
    return true;
}

}  // namespace nubo
