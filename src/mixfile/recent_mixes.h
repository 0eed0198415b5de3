#pragma once
// The mixes loaded or saved last, the newest first, kept across runs in the config folder
// ("recent": one path a line) and offered in the disk menu.
#include <cstddef>
#include <string>
#include <vector>

namespace nubo {

struct Program;

constexpr size_t kRecentMixCount = 8;

// The file in the config folder; "" when there is none.
std::string RecentMixesFile(const Program& p);
// The list as the file gives it: absolute paths only, each once, eight at most.
std::vector<std::string> RecentMixesFromText(const std::string& text);
void ReadRecentMixes(Program& p);
// A mix was loaded from or saved to path: it goes to the top and the file is written.
void NoteRecentMix(Program& p, const std::string& path);

}  // namespace nubo
