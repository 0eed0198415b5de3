#pragma once
// FIFOs, device nodes and sockets made in a test's own folder, and a reader for a FIFO.
#include <string>
#include <sys/types.h>
#include <thread>

namespace nubo::test {

// The kernel's null device as a node at path; false where this user may not make device nodes
// (the caller then skips that case and says so).
bool MakeNullDevice(const std::string& path);
bool MakeSocket(const std::string& path);
bool MakeFifo(const std::string& path);

// S_IFREG, S_IFIFO, ... of what stands at path (a link itself, not followed); 0 for nothing.
mode_t KindOf(const std::string& path);

// Reads a FIFO on a thread of its own until its writer closes it after writing (or 30 s pass).
// The FIFO is open for reading when the constructor returns, so a writer finds its reader.
class FifoReader {
public:
    explicit FifoReader(const std::string& path);
    ~FifoReader();
    std::string Wait();  // everything read

private:
    std::string got_;
    std::thread thread_;
};

}  // namespace nubo::test
