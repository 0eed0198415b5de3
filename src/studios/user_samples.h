#pragma once
// User samples: studio results, recordings and imported wave files, entered into the library.
#include <string>

namespace nubo {

struct Program;

// Enters a wave file as a user sample (numbers 10200-12999) and returns its number; a file
// already entered gets its old number. 0 when it cannot be entered.
int RegisterUserSample(Program& p, const std::string& filePath, const std::string& name,
                       const std::string& name2, int sortKey, int soundGroup);

}  // namespace nubo
