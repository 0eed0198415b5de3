#pragma once
// The numbered text table: "d2inf" maps text keys to numbers, the language file "l_nubo2" gives
// the wording.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "program/startup_state.h"

namespace nubo {

struct Program;

// Key (lower case) -> text number, from the pairs of "d2inf".
std::map<std::string, int> ParseTextNumbers(const std::string& d2inf);
// Applies the language file's entries to the table, with the "##" rules.
void ApplyLanguageFile(const std::string& languageFile, const std::map<std::string, int>& numbers,
                       std::array<std::string, kTextCount>& texts);
// True for a line that starts an entry: "M_", "DLG_", "H_" or "DISK_", case ignored.
bool IsLanguageKeyLine(const std::string& line);

// Presets text 2 and reads both files, each from StartDir when it is there, else ProgramDir.
void LoadTextTable(Program& p);

// Splits the language file into (key, text) entries; text lines are joined with CR LF.
std::vector<std::pair<std::string, std::string>> LanguageEntries(const std::string& languageFile);

}  // namespace nubo
