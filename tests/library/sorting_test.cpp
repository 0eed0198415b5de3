/*
 * Tests the sorting steps. Sorter collects keys with In after Init, sorts them on Start, and after
 * another Init returns input indices in sorted order from Out, then -1. RebuildImportOrder places
 * the samples into 18 list blocks by group, and GroupListEnd holds the last position of each
 * block. sorting orders DisplayOrder within the blocks by SortMode. Fill writes fake samples into
 * the table, and Block reads one block back from an order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/sorter.h"
#include "library/sorting.h"
#include "program/library_state.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Unless given, a sample has empty names and 1 bar.
struct S {
    int n, group, sortKey;
    std::string name = "", name2 = "";
    int bars = 1;
};

// Source 6 marks each slot as filled, since the code under test skips slots with source 0.
void Fill(Program& p, const std::vector<S>& samples) {
    SampleTable& t = p.library.Samples;
    for (const S& s : samples) {
        size_t i = size_t(s.n);
        t.Source[i] = 6;
        t.SoundGroup[i] = int16_t(s.group);
        t.SortKey[i] = int16_t(s.sortKey);
        t.Name[i] = s.name;
        t.Name2[i] = s.name2;
        t.Bars[i] = s.bars;
    }
}

// The samples of list block b in the order given.
std::vector<int> Block(const Program& p, const std::vector<int16_t>& order, int b) {
    std::vector<int> out;
    for (int i = p.library.GroupListEnd[size_t(b - 1)] + 1; i <= p.library.GroupListEnd[size_t(b)]; ++i)
        out.push_back(order[size_t(i)]);
    return out;
}

TEST(Sorter, OutGivesTheInputIndexOfEachKeyInSortedOrder) {
    Sorter s;
    s.Init();
    for (const char* k : {"delta", "Alpha", "charlie", "bravo", "alpha"}) s.In(k);
    s.Start();
    s.Init();
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(s.Out());
    // "Alpha" (input 1) and "alpha" (input 4) tie when case is ignored, so the earlier input comes
    // out first.
    EXPECT_EQ(got, (std::vector<int>{1, 4, 3, 2, 0}));  // case ignored, equal keys keep their order
    // After every key has come out, Out returns -1.
    EXPECT_EQ(s.Out(), -1);
}

TEST(Sorter, HarmonicPlaceReadsTheKeyFromTheName) {
    struct Case { const char* name; int place; };
    const Case cases[] = {
        {"Pulse Bass 1Synth Am", 1}, {"Piano C", 0}, {"Club BassSynth Em", 3}, {"Riff G", 2},
        {"Lead F#m", 7}, {"Horn Bb", 20}, {"Pad Ebm", 13}, {"Keys Am7", 1}, {"Keys Cmaj7", 0},
        {"Am-F-C-G", 1}, {"Hip Hop BeatRoom Kit", -1}, {"Echo Drops", -1}, {"Bass", -1},
        {"Amazing", -1}, {"Dm", 23}, {"", -1},
    };
    // A name with no key, and the empty name, give -1.
    for (const Case& c : cases) EXPECT_EQ(HarmonicPlace(c.name), c.place) << c.name;
}

TEST(Sorter, NaturalOrderComparesNumbersByValue) {
    EXPECT_LT(CompareNatural("Beat 2", "Beat 10"), 0);
    EXPECT_LT(CompareNatural("beat 2", "Beat 3"), 0);
    EXPECT_EQ(CompareNatural("Beat 007", "beat 7"), 0);
    EXPECT_GT(CompareNatural("Beats", "Beat"), 0);
}

// Each sample is written as {n, group, sortKey}. A nonzero sort key names the sample this one was
// made from, as the case texts show.
struct ImportCase {
    const char* what;
    std::vector<S> samples;
    int group;
    std::vector<int> order;
};

TEST(ImportOrder, KeyRules) {
    const ImportCase cases[] = {
        {"no user samples: 13000.. before the library", {{5, 3, 0}, {13001, 3, 0}, {2, 3, 0}, {13000, 3, 0}}, 3,
         {13000, 13001, 2, 5}},
        {"user samples first, newest last", {{5, 3, 0}, {10205, 3, 0}, {13000, 3, 0}, {10201, 3, 0}}, 3,
         {10201, 10205, 13000, 5}},
        {"a result of library sample 120 stands right after it",
         {{100, 2, 0}, {120, 2, 0}, {130, 2, 0}, {10201, 2, 120}, {10202, 2, 0}}, 2, {10202, 100, 120, 10201, 130}},
        {"a related sample of another group counts as unrelated", {{100, 2, 0}, {120, 4, 0}, {10201, 2, 120}}, 2,
         {10201, 100}},
        {"a user sample derived from a user sample stands beside it",
         {{10201, 5, 0}, {10202, 5, 0}, {10203, 5, 10201}, {50, 5, 0}}, 5, {10203, 10201, 10202, 50}},
        {"a user sample derived from 13000.. stands beside it (before it)", {{13000, 6, 0}, {13005, 6, 0}, {10201, 6, 13000}, {10202, 6, 0}}, 6,
         {10202, 10201, 13000, 13005}},
        {"13000.. derived from a library sample stands beside it", {{40, 7, 0}, {41, 7, 0}, {13002, 7, 40}}, 7,
         {40, 13002, 41}},
        {"a library sample derived from 13000..", {{13000, 8, 0}, {13001, 8, 0}, {60, 8, 13000}}, 8, {60, 13000, 13001}},
        {"a library sample derived from a user sample", {{10201, 9, 0}, {10202, 9, 0}, {60, 9, 10201}}, 9,
         {10201, 60, 10202}},
        {"group 11 lives in the last block", {{10201, 11, 0}, {3, 11, 0}}, 11, {10201, 3}},
    };
    for (const ImportCase& c : cases) {
        test::TestProgram t;
        Fill(*t, c.samples);
        RebuildImportOrder(*t);
        // Groups 1 to 10 use the block of the same number, group 11 uses block 18, and groups 12
        // to 18 use the block one lower. For example, group 12 goes to block 11.
        int block = c.group <= 10 ? c.group : c.group == 11 ? 18 : c.group - 1;
        EXPECT_EQ(GroupOfBlock(block), c.group);
        EXPECT_EQ(Block(*t, t->library.ImportOrder, block), c.order) << c.what;
        // Every sample of a case lies in some block, so the end of the last block equals their
        // count.
        EXPECT_EQ(t->library.GroupListEnd[18], int(c.samples.size())) << c.what;
    }
}

TEST(ImportOrder, BlocksFollowOneAnother) {
    test::TestProgram t;
    // Groups 0 and 19 lie in no block, so only 5 of the 7 samples are placed.
    Fill(*t, {{1, 1, 0}, {2, 1, 0}, {3, 12, 0}, {4, 11, 0}, {5, 18, 0}, {6, 0, 0}, {7, 19, 0}});
    RebuildImportOrder(*t);
    const auto& end = t->library.GroupListEnd;
    EXPECT_EQ(end[1], 2);
    EXPECT_EQ(end[10], 2);
    EXPECT_EQ(end[11], 3);  // block 11 holds group 12
    EXPECT_EQ(end[17], 4);  // block 17 holds group 18
    EXPECT_EQ(end[18], 5);  // block 18 holds group 11; groups 0 and 19 are in no block
    EXPECT_EQ(Block(*t, t->library.ImportOrder, 18), std::vector<int>{4});
}

// Seven samples of group 2 are ordered by modes 1, 2, 4 and 8. Mode 1 keeps the import order.
TEST(DisplayOrder, TheFourModes) {
    test::TestProgram t;
    Fill(*t, {{1, 2, 0, "Bass", "2", 16}, {2, 2, 0, "Bass", "1", 2}, {3, 2, 0, "Riff 10 ", "C", 4},
              {4, 2, 0, "Riff 9 ", "Em", 8}, {5, 2, 0, "Acid ", "Drums", 1}, {6, 2, 0, "Pulse ", "Am", 4},
              {7, 2, 0, "Groove ", "G", 2}});
    RebuildImportOrder(*t);
    struct Case { int mode; std::vector<int> order; };
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7}},
        {2, {5, 2, 1, 7, 6, 3, 4}},  // "Bass"&"1" before "Bass"&"2"; plain text order ("Riff 10" < "Riff 9")
        {4, {3, 6, 7, 4, 5, 2, 1}},  // C, Am, G, Em round the circle; no key last, numbers by value
        {8, {5, 2, 7, 6, 3, 4, 1}},  // by length: "0002" before "0016"
    };
    for (const Case& c : cases) {
        t->library.SortMode = c.mode;
        // Each mode rebuilds DisplayOrder from the import order, so the cases do not depend on one
        // another.
        sorting(*t, false);
        EXPECT_EQ(Block(*t, t->library.DisplayOrder, 2), c.order) << "mode " << c.mode;
    }
    // Another mode leaves the order as it was.
    ResortGroups(*t, 3);
    // Mode 3 is none of the four, so the order of mode 8 stays.
    EXPECT_EQ(Block(*t, t->library.DisplayOrder, 2), cases[3].order);
}

}  // namespace
}  // namespace nubo
