#pragma once
// Renaming and deleting library samples: the sample name dialog and the delete questions.
#include <string>
#include <vector>

namespace nubo {

struct Program;

// Rename CurrentSample: its two name lines in the sample name dialog. True when the dialog ran
// (the tracks then show the new labels: the caller redraws them).
bool msgname(Program& p);
// Delete the marked browser samples, or else CurrentSample; returns the samples that left the
// library (their placed copies are the arrangement's to remove).
std::vector<int> imloe(Program& p);
// The stored form of a typed name line: its first 250 characters, trimmed, in the library file's
// 8-bit form (Latin-1; other characters become '?', double quotes are dropped).
std::string StoredNameLine(const std::string& typed);
// The folders of the program's own studio results and mix waves, found in a FilePath.
bool IsStudioResultPath(const std::string& filePath);

}  // namespace nubo
