/*
 * Fills the program's text table from two files: "d2inf" pairs each key with a text number, and
 * "l_nubo2" holds key lines, each followed by its text lines. LoadTextTable reads the number file
 * first and the language file only after it. ApplyLanguageFile looks each entry's key up in those
 * numbers, lower-cased, and writes one to three texts split at "##" markers. Entries whose keys
 * start with H_ or DLG are never written to the table here.
 */
#include "program/texts.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/files.h"
#include "program/program.h"

namespace nubo {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returns an empty string when s holds only blanks and line ends.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Input items: separated by commas or line ends; a text item may stand in double quotes.
std::vector<std::string> inputItems(const std::string& s) {
    std::vector<std::string> items;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
        if (i >= s.size()) break;
        std::string item;
        // An unclosed quote takes the rest of the input. After a closing quote, anything up to the
        // next comma or line end is dropped.
        if (s[i] == '"') {
            size_t close = s.find('"', i + 1);
            if (close == std::string::npos) close = s.size();
            item = s.substr(i + 1, close - i - 1);
            i = std::min(s.size(), close + 1);
            while (i < s.size() && s[i] != ',' && s[i] != '\n') ++i;
        } else {
            size_t end = s.find_first_of(",\n", i);
            if (end == std::string::npos) end = s.size();
            item = trim(s.substr(i, end - i));
            i = end;
        }
        items.push_back(item);
        if (i < s.size() && s[i] == ',') {
            ++i;
            // A comma that ends its line leaves an empty item behind it.
            size_t j = i;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
            if (j >= s.size() || s[j] == '\r' || s[j] == '\n') items.emplace_back();
        }
    }
    return items;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

}  // namespace

std::map<std::string, int> ParseTextNumbers(const std::string& d2inf) {
    std::map<std::string, int> numbers;
    std::vector<std::string> items = inputItems(d2inf);
    // Items pair up as key, number. A lone last key is ignored, and a key that appears twice keeps
    // its last number.
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const std::string& num = items[i + 1];
        char* end = nullptr;
        // strtol reads only the leading digits, so "12x" counts as 12.
        long n = std::strtol(num.c_str(), &end, 10);
        if (num.empty() || end == num.c_str()) continue;  // a key without number is skipped
        if (n < 0 || n >= kTextCount) continue;
        numbers[lower(items[i])] = int(n);
    }
    return numbers;
}

bool IsLanguageKeyLine(const std::string& line) {
    return startsWithNoCase(line, "M_") || startsWithNoCase(line, "DLG_") || startsWithNoCase(line, "H_") ||
           startsWithNoCase(line, "DISK_");
}

std::vector<std::pair<std::string, std::string>> LanguageEntries(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    bool hasLine = false;  // the entry has a text line already (the next one joins with CR LF)
    size_t pos = 0;
    while (pos < file.size()) {
        size_t eol = file.find('\n', pos);
        if (eol == std::string::npos) eol = file.size();
        std::string line = file.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = eol + 1;
        // A key line opens a new entry with empty text. Any other line joins the last entry, so
        // blank lines inside a text are kept.
        if (entries.empty() || IsLanguageKeyLine(line)) {  // the file's first line is a key line
            entries.emplace_back(trim(line), std::string());
            hasLine = false;
            continue;
        }
        std::string& text = entries.back().second;
        if (hasLine) text += "\r\n";
        text += line;
        hasLine = true;
    }
    return entries;
}

void ApplyLanguageFile(const std::string& languageFile, const std::map<std::string, int>& numbers,
                       std::array<std::string, kTextCount>& texts) {
    auto set = [&](int n, const std::string& t) {
        if (n >= 0 && n < kTextCount) texts[size_t(n)] = t;
    };
    for (auto& [key, text] : LanguageEntries(languageFile)) {
        if (startsWithNoCase(key, "H_") || startsWithNoCase(key, "DLG")) continue;
        auto it = numbers.find(lower(key));
        if (it == numbers.end()) continue;
        int n = it->second;
        // Markers split the text: for "Yes##a##No##b## Maybe", text n is "Yes", n+1 "No" and n+2
        // "Maybe". Whatever stands between the first and second marker is skipped.
        size_t m1 = text.find("##");
        if (m1 == std::string::npos) {
            set(n, text);
            continue;
        }
        if (text.find("##PRODUCT##") != std::string::npos) {
            set(n, text.size() > 11 ? text.substr(11) : std::string());
            continue;
        }
        set(n, text.substr(0, m1));
        size_t m2 = text.find("##", m1 + 2);
        if (m2 == std::string::npos) continue;
        size_t m3 = text.find("##", m2 + 2);
        if (m3 == std::string::npos) {
            std::string rest = text.substr(m2 + 2);
            set(n + 1, rest.empty() ? rest : rest.substr(1));
            continue;
        }
        set(n + 1, text.substr(m2 + 2, m3 - m2 - 2));
        size_t m4 = text.find("##", m3 + 2);
        if (m4 == std::string::npos) continue;
        std::string rest = text.substr(m4 + 2);
        std::string part = rest.empty() ? rest : rest.substr(1);
        // For M_SPACE4, the second part, already written to M_SPACE4 + 1, moves to M_SPACE5, and
        // the third part takes its place.
        if (n == M_SPACE4) {
            set(M_SPACE5, texts[M_SPACE4 + 1]);
            set(M_SPACE4 + 1, part);
        } else {
            set(n + 2, part);
        }
    }
}

void LoadTextTable(Program& p) {
    // The title stands even when either file is missing; a language entry mapped to its number can
    // still replace it.
    p.start.Texts[M_TITLE] = "Nubo";
    auto find = [&](const char* name) {
        // A file is taken from StartDir when it exists there; otherwise the ProgramDir path is
        // used without a check.
        std::string inStart = p.start.StartDir + name;
        return FileExists(inStart) ? inStart : p.start.ProgramDir + name;
    };
    std::string d2inf, lang;
    if (!ReadTextFile(find("d2inf"), d2inf)) return;  // missing files leave the texts empty
    std::map<std::string, int> numbers = ParseTextNumbers(d2inf);
    if (!ReadTextFile(find("l_nubo2"), lang)) return;
    ApplyLanguageFile(lang, numbers, p.start.Texts);
}

}  // namespace nubo
