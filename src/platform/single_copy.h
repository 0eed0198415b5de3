#pragma once
// One running copy per user: a lock file in the private runtime folder, and a local socket on
// which a second copy asks the first to come to the front.
#include <string>

namespace nubo {

class SingleCopy {
public:
    ~SingleCopy();
    // True when we hold the lock (we are the first copy). Otherwise the first copy is asked to
    // raise its window.
    bool Claim(const std::string& runtimeDir);
    // True once for each raise request that arrived since the last call (first copy only).
    bool RaiseRequested();

private:
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::string socketPath_;
    std::string lockPath_;
};

}  // namespace nubo
