/*
 * Keeps the folders where the load, save and export dialogs open, in a small config file of
 * key=folder lines. kEntries ties each key to a MixState member pointer, so reading and writing
 * walk the same table. Reading accepts only absolute folders that still exist and stores them with
 * a trailing slash. Writing skips empty folders and any folder containing a newline, and replaces
 * the whole file with private access.
 */
#include "mixfile/dialog_folders.h"

#include <sstream>
#include <vector>

#include "platform/files.h"
#include "program/mix_state.h"

namespace nubo {

namespace {

struct Entry {
    const char* key;
    std::string MixState::*dir;
};
const Entry kEntries[] = {{"load", &MixState::LastLoadDir}, {"save", &MixState::LastSaveDir},
                          {"export", &MixState::LastExportDir}};

}  // namespace

void ReadDialogFolders(MixState& m, const std::string& file) {
    std::vector<uint8_t> bytes;
    if (file.empty() || !ReadWholeFile(file, bytes, 64 * 1024)) return;
    DialogFoldersFromText(m, std::string(bytes.begin(), bytes.end()));
}

void DialogFoldersFromText(MixState& m, const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), dir = line.substr(eq + 1);
        if (dir.empty() || dir[0] != '/' || !DirExists(dir)) continue;
        for (const Entry& e : kEntries)
            if (key == e.key) m.*e.dir = WithSlash(dir);
    }
}

bool WriteDialogFolders(const MixState& m, const std::string& file) {
    if (file.empty()) return false;
    std::string text;
    for (const Entry& e : kEntries)
        if (!(m.*e.dir).empty() && (m.*e.dir).find('\n') == std::string::npos) text += std::string(e.key) + "=" + m.*e.dir + "\n";
    return WriteFileAtomically(file, text.data(), text.size(), FileAccess::Private);
}

}  // namespace nubo
