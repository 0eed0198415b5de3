#pragma once
// The engine's string sorter: keys go in, ASortStart orders them, and after a second Init each
// Out gives the 0-based position in the sorted order of the next key in input order.
#include <string>
#include <vector>

namespace nubo {

class Sorter {
public:
    void Init();
    void In(const std::string& key) { keys_.push_back(key); }
    void Start();          // ascending text order, case ignored
    void StartHarmonic();  // by key along the circle of fifths, then by name
    int Out();

private:
    std::vector<std::string> keys_;
    std::vector<int> rank_;  // rank_[input index] = sorted position
    size_t next_ = 0;
    bool sorted_ = false;
};

}  // namespace nubo
