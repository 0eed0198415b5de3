/*
 * Reads the installer's list of sample numbers and reads those samples whole through a fixed-size
 * buffer. AllocCopyBuffer must run before CopyToCache, which returns 0 at once while the buffer is
 * smaller than kCopyBufferSize. ReadCopyList fills Library::CopyList, closed by a 0, and
 * CopyToCache walks it in order, adding byte lengths toward targetSize and the cache archive's
 * length.
 */
#include "library/copy_cache.h"

#include <charconv>
#include <cmath>

#include "library/archives.h"
#include "platform/files.h"
#include "program/library_state.h"
#include "program/program.h"

namespace nubo {

void AllocCopyBuffer(Program& p) { p.library.CopyBuffer.assign(kCopyBufferSize, 0); }

void FreeCopyBuffer(Program& p) {
    p.library.CopyBuffer.clear();
    // Clearing alone keeps the capacity, so shrink_to_fit is asked to give the megabyte back.
    p.library.CopyBuffer.shrink_to_fit();
}

void ReadCopyList(Program& p, const std::string& path) {
    std::string text;
    if (!ReadTextFile(path, text)) return;
    std::vector<int16_t>& list = p.library.CopyList;
    list.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line(text.data() + pos, (eol == std::string::npos ? text.size() : eol) - pos);
        pos = eol == std::string::npos ? text.size() : eol + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '"')) line.remove_prefix(1);
        int v = 0;
        auto r = std::from_chars(line.data(), line.data() + line.size(), v);
        // A line that is not a number, or holds 0 or less, ends the list; lines "12", "\"40\"",
        // "0" give 12, 40 and the closing 0.
        if (r.ec != std::errc() || v <= 0) break;
        if (v >= kSampleSlots) continue;  // no such sample: nothing to copy
        list.push_back(int16_t(v));
    }
    // The closing 0 is added even when no line parsed; CopyToCache stops at it.
    list.push_back(0);
}

int CopyToCache(Program& p, int64_t targetSize, const CopyProgress& progress) {
    Library& lib = p.library;
    if (lib.CopyBuffer.size() < size_t(kCopyBufferSize)) return 0;
    int64_t sum = 0;
    int failures = 0, step = 0, shown = -1;
    for (int16_t n : lib.CopyList) {
        if (n <= 0) break;
        int64_t len = lib.Samples.ByteLength[size_t(n)];
        sum += len;
        // The sample whose bytes would pass the cache archive's length is not read.
        if (sum > lib.Archives.Length[kCacheArchive]) break;
        // Read the sample whole through the buffer, a buffer at a time; the last piece decides.
        int64_t result = len <= 0 ? ReadSampleBytes(p, n, lib.CopyBuffer.data(), len, 0) : 0;
        for (int64_t at = 0; at < len; at += kCopyBufferSize) {
            int64_t piece = std::min<int64_t>(kCopyBufferSize, len - at);
            result = ReadSampleBytes(p, n, lib.CopyBuffer.data(), piece, at);
            // Outside the partner archive, a piece that reads 0 ends this sample, and it is
            // counted as a failure below.
            if (result == 0 && lib.Samples.Source[size_t(n)] != kSourcePartner) break;
        }
        if (result != 0 || len <= 0) {
            int type = progress.InstallType;
            if ((type == 1 || type == 2) && targetSize > 0) {
                // With 3 MB done of a 12 MB target this gives 25; it never drops below the value
                // last shown.
                int pct = int(std::nearbyint(double(sum) / double(targetSize) * 100.0));
                pct = std::min(std::max(pct, shown), 100);
                if (pct != shown && progress.ShowLabel)
                    progress.ShowLabel("\r" + p.Text(type == 1 ? 26 : 30) + " " + std::to_string(pct) + "% " +
                                       p.Text(type == 1 ? 27 : 31));
                shown = pct;
            }
            // Free space is checked on every sixth good sample; below 8 it sets failures to 126,
            // which ends the loop.
            if (++step > 5) {
                step = 0;
                int64_t free = p.engine.AGetFree(p.start.SampleDir);
                if (free < 8) failures = 126;
            }
            if (progress.DoEvents) progress.DoEvents();
        } else {
            ++failures;
        }
        if (failures >= 126 || p.start.ShuttingDown) break;
        if (sum >= targetSize) break;
    }
    return failures;
}

}  // namespace nubo
