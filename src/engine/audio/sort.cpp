#include <algorithm>
#include <numeric>
#include <strings.h>

#include "engine/audio/sorter.h"

namespace nubo {

// Init before a sort starts a new key list; Init after a sort starts the read-out.
void Sorter::Init() {
    next_ = 0;
    if (sorted_) return;
    keys_.clear();
    rank_.clear();
}

void Sorter::Start() {
    std::vector<int> order(keys_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return strcasecmp(keys_[size_t(a)].c_str(), keys_[size_t(b)].c_str()) < 0;
    });
    rank_.assign(keys_.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) rank_[size_t(order[i])] = int(i);
    sorted_ = true;
    next_ = 0;
}

void Sorter::StartHarmonic() { Start(); }

int Sorter::Out() {
    if (next_ >= rank_.size()) {
        sorted_ = false;
        return -1;
    }
    int r = rank_[next_++];
    if (next_ == rank_.size()) {
        sorted_ = false;
        keys_.clear();
    }
    return r;
}

}  // namespace nubo
