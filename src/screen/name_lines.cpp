/*
 * A path-holding name line is shortened to the name of the folder the file lies in. beginsWithPath
 * decides whether a line is a path at all. numberingStart finds the studio numbering so that it
 * survives, and FolderNameLine cuts the path to its last folder. FittedNameLine shortens only
 * lines that fits rejects, and FolderNameInDisplayName shortens the first path that follows a
 * blank.
 */
#include "screen/name_lines.h"

#include <cctype>

namespace nubo {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool beginsWithPath(const std::string& s) {
    if (!s.empty() && isSeparator(s[0])) return true;
    // Library files of old installations hold drive-style paths.
    return s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' && isSeparator(s[2]);
}

// Where the numbering that studios append ("-1[hyper]", "-2[time]", ...) begins; s.size() when
// none follows the path.
size_t numberingStart(const std::string& s) {
    size_t end = s.size();
    // Peels numbering from the end, one suffix per pass. In "a/b.wav-1[hyper]", the '[' is found,
    // digits walk back over "1", a '-' must stand before them, and the bracket text must hold no
    // separator. end then moves to the '-', and a stacked "-1[hyper]-2[time]" is peeled in two
    // passes.
    while (end > 0 && s[end - 1] == ']') {
        size_t open = s.rfind('[', end - 1);
        if (open == std::string::npos || open < 2) break;
        size_t digits = open;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
        if (digits == open || digits == 0 || s[digits - 1] != '-') break;
        bool plainWord = true;
        for (size_t i = open + 1; i + 1 < end; ++i) plainWord = plainWord && !isSeparator(s[i]);
        if (!plainWord) break;
        end = digits - 1;
    }
    return end;
}

}  // namespace

std::string FolderNameLine(const std::string& line) {
    if (!beginsWithPath(line)) return line;
    const size_t numbering = numberingStart(line);
    const std::string path = line.substr(0, numbering);
    const size_t fileStart = path.find_last_of("/\\");
    // A line with no separator, or with one only at its start, such as "/file", comes back
    // unchanged.
    if (fileStart == std::string::npos || fileStart == 0) return line;
    const size_t before = path.find_last_of("/\\", fileStart - 1);
    const size_t folderStart = before == std::string::npos ? 0 : before + 1;
    const std::string folder = path.substr(folderStart, fileStart - folderStart);
    if (folder.empty() || folder.back() == ':') return line;  // a file at the top of a disk: nothing shorter
    return folder + line.substr(numbering);
}

std::string FolderNameInDisplayName(const std::string& displayName) {
    // Tries each blank in order, and the first one followed by a path wins. The text up to and
    // including that blank is kept as it is.
    for (size_t blank = displayName.find(' '); blank != std::string::npos; blank = displayName.find(' ', blank + 1)) {
        std::string line = displayName.substr(blank + 1);
        if (beginsWithPath(line)) return displayName.substr(0, blank + 1) + FolderNameLine(line);
    }
    return displayName;
}

std::string FittedNameLine(const std::string& line, const std::function<bool(const std::string&)>& fits) {
    if (!beginsWithPath(line) || fits(line)) return line;
    return FolderNameLine(line);
}

}  // namespace nubo
