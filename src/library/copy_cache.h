#pragma once
// The installer's copy step: listed samples are read through a 1 MiB buffer, and samples of the
// partner archive are written into the cache archive on the way.
#include <functional>
#include <string>

namespace nubo {

struct Program;

void AllocCopyBuffer(Program& p);  // a zero-filled buffer of 1048576 bytes
void FreeCopyBuffer(Program& p);
// "inst.txt": one sample number per line; a number of 0 or less (or the end) closes the list.
void ReadCopyList(Program& p, const std::string& path);

struct CopyProgress {
    int InstallType = 0;                                // 1 full, 2 minimal: progress is shown
    std::function<void(const std::string&)> ShowLabel;  // the setup form's information label
    std::function<void()> DoEvents;                     // let pending window events run
};
// Copies the listed samples until targetSize bytes are done, the cache is full, the disk runs
// low (below 8 MB) or the program shuts down. Returns the failure count (126: stopped for space).
int CopyToCache(Program& p, int64_t targetSize, const CopyProgress& progress = {});

}  // namespace nubo
