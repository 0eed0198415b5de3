#pragma once
// Renaming and deleting library samples: the sample name dialog and the delete questions.
#include <string>

namespace nubo {

struct Program;

void msgname(Program& p);  // rename CurrentSample: its two name lines in the sample name dialog
void imloe(Program& p);    // delete the marked browser samples, or else CurrentSample
// The stored form of a typed name line: its first 250 characters, trimmed, in the library file's
// 8-bit form (Latin-1; other characters become '?', double quotes are dropped).
std::string StoredNameLine(const std::string& typed);
// The folders of the program's own studio results and mix waves, found in a FilePath.
bool IsStudioResultPath(const std::string& filePath);

}  // namespace nubo
