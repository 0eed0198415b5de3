/*
 * Keeps the paths of recently used mixes. Every candidate passes through add, which drops unusable
 * paths, duplicates and anything past kRecentMixCount. NoteRecentMix puts the new path first, so
 * an older copy of it is skipped as a duplicate and the path moves to the top.
 */
#include "mixfile/recent_mixes.h"

#include <algorithm>
#include <sstream>

#include "platform/files.h"
#include "program/program.h"

namespace nubo {

namespace {

bool usable(const std::string& path) {
    // Only absolute paths without a line break are kept, because the file stores one path a line
    // and a break would split one entry into two.
    return !path.empty() && path[0] == '/' && path.find('\n') == std::string::npos && path.find('\r') == std::string::npos;
}

void add(std::vector<std::string>& list, const std::string& path) {
    if (!usable(path) || std::find(list.begin(), list.end(), path) != list.end()) return;
    // Entries past the limit are dropped: with eight already stored, NoteRecentMix puts the new
    // path first and the oldest falls off.
    if (list.size() < kRecentMixCount) list.push_back(path);
}

}  // namespace

std::string RecentMixesFile(const Program& p) { return p.start.WindowsDir.empty() ? "" : p.start.WindowsDir + "recent"; }

std::vector<std::string> RecentMixesFromText(const std::string& text) {
    std::vector<std::string> list;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) add(list, line);
    return list;
}

void ReadRecentMixes(Program& p) {
    std::vector<uint8_t> bytes;
    std::string file = RecentMixesFile(p);
    if (file.empty() || !ReadWholeFile(file, bytes, 64 * 1024)) return;
    p.mix.RecentMixes = RecentMixesFromText(std::string(bytes.begin(), bytes.end()));
}

void NoteRecentMix(Program& p, const std::string& path) {
    if (!usable(path) || IsStreamTarget(path)) return;  // a FIFO or a device is no mix to open again
    std::vector<std::string> list = {path};
    for (const std::string& older : p.mix.RecentMixes) add(list, older);
    p.mix.RecentMixes = list;
    std::string text;
    for (const std::string& entry : list) text += entry + "\n";
    std::string file = RecentMixesFile(p);
    if (!file.empty()) WriteFileAtomically(file, text, FileAccess::Private);  // the names are the user's own
}

}  // namespace nubo
