#pragma once
// The recording setting kept in the config folder's "recording" file: a line "offset-ms=N" moves
// every take N milliseconds against the song, for sound cards that report their latency wrongly
// (positive: what was played along is taken from later in the input).
#include <string>

namespace nubo {

constexpr int kMaxRecordOffsetMs = 500;

// The offset the file gives, limited to +-kMaxRecordOffsetMs; 0 without a file or a valid line.
int ReadRecordOffsetMs(const std::string& file);
// The same from the file's text (the last valid line counts).
int RecordOffsetMsFromText(const std::string& text);

}  // namespace nubo
