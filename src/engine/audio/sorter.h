#pragma once
// The engine's string sorter: keys go in, Start or StartHarmonic orders them, and after a second
// Init each Out gives the 0-based input index of the next key in sorted order (-1 past the end).
#include <string>
#include <vector>

namespace nubo {

class Sorter {
public:
    void Init();
    void In(const std::string& key) { keys_.push_back(key); }
    void Start();          // ascending text order, case ignored; equal keys keep their input order
    void StartHarmonic();  // by key along the circle of fifths, then by name (numbers by value)
    int Out();

private:
    std::vector<std::string> keys_;
    std::vector<int> order_;  // order_[k] = input index of the k-th key in sorted order
    size_t next_ = 0;
    bool sorted_ = false;
};

// The musical key a sample name names ("Am", "F#", "Bbm" standing as a word), as a place on the
// circle of fifths: 2 x fifths from C/Am (0..11) + 1 for minor. -1 when the name names no key.
int HarmonicPlace(const std::string& name);
// Text order with runs of digits compared by value, case ignored: "Beat 2" before "Beat 10".
int CompareNatural(const std::string& a, const std::string& b);

}  // namespace nubo
