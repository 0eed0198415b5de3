/*
 * Reads the recording offset from text line by line. Each line starting with "offset-ms=" is read
 * as a whole decimal number and clamped, and each later valid line replaces the earlier value.
 */
#include "startup/recording_settings.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"

namespace nubo {

int ReadRecordOffsetMs(const std::string& file) {
    std::string text;
    return ReadTextFile(file, text) ? RecordOffsetMsFromText(text) : 0;
}

int RecordOffsetMsFromText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int offset = 0;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped, so files with CRLF line ends are read like LF
        // files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = "offset-ms=";
        if (line.compare(0, key.size(), key) != 0) continue;
        const char* start = line.c_str() + key.size();
        char* end = nullptr;
        long v = std::strtol(start, &end, 10);
        // Lines like "offset-ms=" or "offset-ms=12ms" are skipped and leave the earlier value.
        if (end == start || *end != '\0') continue;
        // A value of 900 is clamped to 500, and -900 to -500.
        offset = int(std::clamp<long>(v, -kMaxRecordOffsetMs, kMaxRecordOffsetMs));
    }
    return offset;
}

}  // namespace nubo
