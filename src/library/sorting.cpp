/*
 * Builds, for each sound group, the order its samples are listed in and the order the browser
 * shows them. RebuildImportOrder gathers each group's members and sorts them by ImportKey. It
 * writes them into ImportOrder as consecutive blocks; GroupListEnd keeps each block's last index,
 * and block 1 starts at index 1. ResortGroups then fills DisplayOrder block by block from
 * ImportOrder, so it has to run after any rebuild. sorting applies the current SortMode and
 * redraws the browser.
 */
#include "library/sorting.h"

#include <cstdio>
#include <vector>

#include "engine/audio/sorter.h"
#include "library/browser.h"
#include "program/library_state.h"
#include "program/program.h"
#include "screen/cursors.h"

namespace nubo {

namespace {

// F(x): x written with at least five digits.
std::string F(int x) {
    char b[16];
    // Zero padding makes string order match number order, so two F parts compare as one ten-digit
    // key.
    std::snprintf(b, sizeof b, "%05d", x);
    return b;
}

// The import-order key of sample n in the block of group g; r is its SortKey.
std::string ImportKey(const SampleTable& t, int n, int g) {
    int r = t.SortKey[size_t(n)];
    // r counts only when it names a valid slot in the same group; the sample then takes r's
    // leading five digits and so stands beside it.
    bool related = r >= 1 && r < kSampleSlots && t.SoundGroup[size_t(r)] == g;
    if (n >= 10200 && n <= 12999) {  // user samples first, newest last
        // An unrelated user sample n=10205 gives "00005"+"02795". User samples lead with 0..2799,
        // samples from 13000 with 3000..7099 and library samples with 8001..18199, which puts the
        // three ranges in that order.
        if (!related) return F(n - 10200) + F(13000 - n);
        if (r > 10200 && r <= 12999) return F(r - 10200) + F(13000 - n);
        if (r >= 13000) return F(r - 10000) + F(n);
        return F(r + 8000) + F(n);
    }
    if (n >= 13000) {  // then 13000..17099
        if (r < 1) return F(n - 10000) + F(n);
        if (!related) return r < 13000 ? F(n + 8000) + F(n) : F(n - 10000) + F(n);
        if (r > 10200 && r <= 12999) return F(r - 10200) + F(13000 - n);
        if (r >= 13000) return F(r - 10000) + F(n);
        // Five digits like every other key, so that the sample stands beside the one it names.
        return F(r + 8000) + F(n);
    }
    // Library samples 1..10199.
    if (!related) return F(n + 8000) + F(n);
    if (r > 10200 && r <= 12999) return F(r - 10200) + F(13000 - n);
    if (r >= 13000) return F(r - 10000) + F(n);
    // A SortKey of exactly 10200 gives a leading 00000 and puts the sample ahead of every other
    // key.
    if (r == 10200) return F(0) + F(n);
    return F(r + 8000) + F(n);
}

}  // namespace

int GroupOfBlock(int b) {
    // Blocks 1..10 hold groups 1..10 and blocks 11..17 hold groups 12..18; any later block holds
    // group 11.
    if (b <= 10) return b;
    if (b <= 17) return b + 1;
    return 11;
}

void RebuildImportOrder(Program& p) {
    Library& lib = p.library;
    const SampleTable& t = lib.Samples;
    Sorter sorter;  // sorting needs no sound engine
    // Members of each group in feeding order: user samples, then 13000..17099, then 1..10199.
    std::vector<std::vector<int>> members(19);
    auto collect = [&](int from, int to) {
        for (int n = from; n <= to; ++n) {
            int g = t.SoundGroup[size_t(n)];
            if (g >= 1 && g <= 18) members[size_t(g)].push_back(n);
        }
    };
    collect(10200, 12999);
    collect(13000, 17099);
    collect(1, 10199);
    lib.GroupListEnd[0] = 0;
    for (int b = 1; b <= kListBlocks; ++b) {
        int g = GroupOfBlock(b);
        const std::vector<int>& m = members[size_t(g)];
        int first = lib.GroupListEnd[size_t(b - 1)] + 1;
        sorter.Init();
        // Out returns the input index of the next key in sorted order, so idx is a position in m,
        // and m's order is the collection order above.
        for (int n : m) sorter.In(ImportKey(t, n, g));
        sorter.Start();
        sorter.Init();
        for (size_t k = 0; k < m.size(); ++k) {
            int idx = sorter.Out();
            if (idx < 0 || size_t(idx) >= m.size()) idx = int(k);  // a broken sorter keeps input order
            lib.ImportOrder[size_t(first) + k] = int16_t(m[size_t(idx)]);
        }
        // An empty group makes its block's end equal the previous block's end.
        lib.GroupListEnd[size_t(b)] = first - 1 + int(m.size());
    }
}

void ResortGroups(Program& p, int mode) {
    Library& lib = p.library;
    const SampleTable& t = lib.Samples;
    Sorter sorter;  // sorting needs no sound engine
    int last = lib.GroupListEnd[kListBlocks];
    if (mode == kSortImport) {
        for (int i = 1; i <= last; ++i) lib.DisplayOrder[size_t(i)] = lib.ImportOrder[size_t(i)];
        return;
    }
    // Any other mode leaves DisplayOrder as it was.
    if (mode != kSortAlphabetical && mode != kSortHarmonic && mode != kSortLength) return;
    for (int b = 1; b <= kListBlocks; ++b) {
        int first = lib.GroupListEnd[size_t(b - 1)] + 1;
        int count = lib.GroupListEnd[size_t(b)] - first + 1;
        sorter.Init();
        for (int k = 0; k < count; ++k) {
            size_t n = size_t(lib.ImportOrder[size_t(first + k)]);
            std::string key;
            if (mode == kSortLength) {
                char bars[16];
                // By length, the key leads with the bars in four digits, so a 2-bar sample
                // ("0002") comes before a 12-bar one ("0012"); alphabetical and harmonic compare
                // the names alone.
                std::snprintf(bars, sizeof bars, "%04d", t.Bars[n]);
                key = bars;
            }
            sorter.In(key + t.Name[n] + t.Name2[n]);
        }
        if (mode == kSortHarmonic) sorter.StartHarmonic();
        else sorter.Start();
        sorter.Init();
        for (int k = 0; k < count; ++k) {
            int idx = sorter.Out();
            if (idx < 0 || idx >= count) idx = k;
            // idx is relative to the block, so each entry is taken from the same group's range of
            // ImportOrder.
            lib.DisplayOrder[size_t(first + k)] = lib.ImportOrder[size_t(first + idx)];
        }
    }
}

void sorting(Program& p, bool redraw) {
    WaitCursor(p);
    ResortGroups(p, p.library.SortMode);
    if (redraw) {
        p.library.BrowserSample = 0;
        ResetBrowserScroll(p);
        SButt(p, p.library.BrowserGroup);
    }
    DefaultCursor(p);
}

void SetSoundGroupAndSortMode(Program& p, int group, int sortMode) {
    // Only stores the values; nothing is resorted until sorting runs.
    p.library.BrowserGroup = group;
    p.library.SortMode = sortMode;
}

void ChooseSortMode(Program& p, int mode) {
    p.library.SortMode = mode;
    sorting(p, true);
}

}  // namespace nubo
