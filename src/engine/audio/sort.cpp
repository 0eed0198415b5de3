#include <algorithm>
#include <cctype>
#include <numeric>
#include <strings.h>

#include "engine/audio/sorter.h"

namespace nubo {

// Init before a sort starts a new key list; Init after a sort starts the read-out.
void Sorter::Init() {
    next_ = 0;
    if (sorted_) return;
    keys_.clear();
    order_.clear();
}

void Sorter::Start() {
    order_.resize(keys_.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return strcasecmp(keys_[size_t(a)].c_str(), keys_[size_t(b)].c_str()) < 0;
    });
    sorted_ = true;
    next_ = 0;
}

void Sorter::StartHarmonic() {
    std::vector<int> place(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) place[i] = HarmonicPlace(keys_[i]);
    order_.resize(keys_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Keys round the circle from C/A minor, each major beside its relative minor; names without
    // a key come last. Within a key, by name.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        int pa = place[size_t(a)] < 0 ? 1000 : place[size_t(a)];
        int pb = place[size_t(b)] < 0 ? 1000 : place[size_t(b)];
        if (pa != pb) return pa < pb;
        return CompareNatural(keys_[size_t(a)], keys_[size_t(b)]) < 0;
    });
    sorted_ = true;
    next_ = 0;
}

int Sorter::Out() {
    if (next_ >= order_.size()) {
        sorted_ = false;
        return -1;
    }
    int r = order_[next_++];
    if (next_ == order_.size()) {
        sorted_ = false;
        keys_.clear();
    }
    return r;
}

int HarmonicPlace(const std::string& s) {
    // Pitch classes of the natural notes, and each major key's number of fifths from C.
    static const int kPitch[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    static const int kFifths[12] = {0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5};  // pitch class -> fifths from C
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c < 'A' || c > 'G') continue;
        // A key stands as a word: no letter before it.
        if (i > 0 && std::isalpha(static_cast<unsigned char>(s[i - 1]))) continue;
        size_t j = i + 1;
        int pc = kPitch[c - 'A'];
        if (j < s.size() && (s[j] == '#' || s[j] == 'b')) {
            // "Bb" is B flat, but "Bbass" is a word.
            bool word = j + 1 < s.size() && std::isalpha(static_cast<unsigned char>(s[j + 1])) && s[j + 1] != 'm';
            if (s[j] == '#' || !word) {
                pc = (pc + (s[j] == '#' ? 1 : 11)) % 12;
                ++j;
            }
        }
        bool minor = false;
        if (j < s.size() && s[j] == 'm' && !(j + 1 < s.size() && s[j + 1] == 'a')) {  // "Am", not "Amaj"
            minor = true;
            ++j;
            if (j + 1 < s.size() && s[j] == 'i' && s[j + 1] == 'n') j += 2;  // "Amin"
        } else if (j + 2 < s.size() && s.compare(j, 3, "maj") == 0) {
            j += 3;
        }
        // ... and no letter after it ("Drums" and "Echo" name no key; "Am7", "C-G" and "Em " do).
        if (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) continue;
        int major = minor ? (pc + 3) % 12 : pc;  // a minor key sits with its relative major
        return 2 * kFifths[major] + (minor ? 1 : 0);
    }
    return -1;
}

int CompareNatural(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ia = i, jb = j;
            while (ia < a.size() && a[ia] == '0') ++ia;
            while (jb < b.size() && b[jb] == '0') ++jb;
            size_t ea = ia, eb = jb;
            while (ea < a.size() && std::isdigit(static_cast<unsigned char>(a[ea]))) ++ea;
            while (eb < b.size() && std::isdigit(static_cast<unsigned char>(b[eb]))) ++eb;
            if (ea - ia != eb - jb) return ea - ia < eb - jb ? -1 : 1;
            int c = a.compare(ia, ea - ia, b, jb, eb - jb);
            if (c != 0) return c < 0 ? -1 : 1;
            i = ea;
            j = eb;
            continue;
        }
        int la = std::tolower(ca), lb = std::tolower(cb);
        if (la != lb) return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace nubo
