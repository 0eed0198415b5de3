#include "studios/user_samples.h"

#include <strings.h>

#include "platform/files.h"
#include "program/program.h"

namespace nubo {

int RegisterUserSample(Program& p, const std::string& filePath, const std::string& name, const std::string& name2,
                       int sortKey, int soundGroup) {
    SampleTable& st = p.library.Samples;
    if (filePath.empty()) return 0;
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
    st.Bars[n] = int32_t(std::max<int64_t>(1, (bytes + kBytesPerBarInt / 2) / kBytesPerBarInt));  // whole bars, at least one
    st.Offset[n] = 0;
    st.ByteLength[n] = 0;
    p.start.LibraryChanged = true;
    return free;
}

}  // namespace nubo
