#include "studios/user_samples.h"

#include <strings.h>

#include <algorithm>

#include "platform/files.h"
#include "program/program.h"
#include "program/units.h"

namespace nubo {

int RegisterUserSample(Program& p, const std::string& filePath, const std::string& name, const std::string& name2,
                       int sortKey, int soundGroup) {
    SampleTable& st = p.library.Samples;
    // Only a regular file: a FIFO or a device named by a mix would hang the measuring open.
    if (filePath.empty() || !FileExists(ToNativePath(filePath))) return 0;
    int64_t bytes = p.engine.AWaveDauer(ToNativePath(filePath));
    if (bytes <= 9) return 0;  // missing, unreadable or too short to be a sample
    int free = 0;
    for (int n = 10200; n <= 12999; ++n) {
        if (st.Source[size_t(n)] == kSourceFile && strcasecmp(st.FilePath[size_t(n)].c_str(), filePath.c_str()) == 0)
            return n;
        if (!free && st.Source[size_t(n)] == 0) free = n;
    }
    if (!free) return 0;
    size_t n = size_t(free);
    st.Source[n] = kSourceFile;
    st.FilePath[n] = filePath;
    st.Name[n] = name;
    st.Name2[n] = name2;
    st.SortKey[n] = int16_t(sortKey);
    st.SoundGroup[n] = int16_t(soundGroup);
    // Whole bars, at least one; a header that claims more than the arrangement holds is bounded by it.
    st.Bars[n] = int32_t(std::clamp<int64_t>((bytes + kBytesPerBarInt / 2) / kBytesPerBarInt, 1, kBarCount));
    st.Offset[n] = 0;
    st.ByteLength[n] = 0;
    p.start.LibraryChanged = true;
    return free;
}

}  // namespace nubo
