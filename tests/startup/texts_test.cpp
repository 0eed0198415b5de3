/*
 * Tests the language text table. ParseTextNumbers builds the map from key to text number, and
 * ApplyLanguageFile fills numbered texts from key and text lines using its ## rules. LoadTextTable
 * keeps the built-in title when no files are found and fills every listed text from the shipped
 * files.
 */
#include <gtest/gtest.h>

#include "program/texts.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// Keys come back lowercased with quotes and spaces gone. A key whose next field is empty (M_C) or
// not a number (M_E) gets no entry.
TEST(TextTable, NumbersComeInKeyNumberPairs) {
    auto n = ParseTextNumbers("\"M_A\",3\nM_B , 4,\"M_C\",\n\n\"m_d\",5\nM_E,x\n");
    EXPECT_EQ(n.at("m_a"), 3);
    EXPECT_EQ(n.at("m_b"), 4);
    EXPECT_EQ(n.count("m_c"), 0u);  // a key without number is skipped
    EXPECT_EQ(n.at("m_d"), 5);
    EXPECT_EQ(n.count("m_e"), 0u);
}

struct RuleCase {
    const char* text;
    int n;
    std::vector<std::pair<int, std::string>> expect;  // text number -> text; "" means left empty
};

// Pieces split by ## alternate between kept and dropped, and a leading _ is removed. The kept
// pieces fill n, n+1 and so on. With n 74, the second kept piece goes to 100 and the third takes
// 75.
TEST(TextTable, HashMarkRules) {
    const RuleCase cases[] = {
        {"plain", 10, {{10, "plain"}, {11, ""}}},
        {"##PRODUCT##Nubo Studio", 10, {{10, "Nubo Studio"}}},
        {"first##hidden", 10, {{10, "first"}, {11, ""}}},  // no second "##": only N
        {"first##x##_second", 10, {{10, "first"}, {11, "second"}}},
        {"a##x##b##y##_c", 10, {{10, "a"}, {11, "b"}, {12, "c"}}},
        {"a##x##b##y", 10, {{10, "a"}, {11, "b"}, {12, ""}}},
        {"a##x##b##y##_c", 74, {{74, "a"}, {75, "c"}, {100, "b"}, {76, ""}}},  // 75 moves to 100
    };
    for (const RuleCase& c : cases) {
        // A fresh table for each case, so an expected empty number really was never written.
        std::array<std::string, kTextCount> texts{};
        ApplyLanguageFile(std::string("M_KEY\r\n") + c.text + "\r\n", {{"m_key", c.n}}, texts);
        for (auto& [num, want] : c.expect) EXPECT_EQ(texts[size_t(num)], want) << c.text << " text " << num;
    }
}

// The first line is read as a key whatever it says. A text running over several lines keeps its
// CRLF joins, as text 2 shows.
TEST(TextTable, EntriesJoinLinesAndSkipHelpAndDialogKeys) {
    std::array<std::string, kTextCount> texts{};
    const std::string lang =
        "first line is a key whatever it says\r\nfirst text\r\n"
        "m_two\r\nline one\r\nline two\r\n"
        "H_PLAY\r\nhelp text\r\n"
        "DLG_OPEN\r\ndialog text\r\n"
        "DISK_LOAD\r\nLoad\r\n"
        "M_UNKNOWN\r\nno number\r\n";
    std::map<std::string, int> numbers = {{"first line is a key whatever it says", 1}, {"m_two", 2},
                                          {"h_play", 3}, {"dlg_open", 4}, {"disk_load", 5}};
    ApplyLanguageFile(lang, numbers, texts);
    EXPECT_EQ(texts[1], "first text");
    EXPECT_EQ(texts[2], "line one\r\nline two");
    EXPECT_EQ(texts[3], "");  // "H_" entries belong to the screen objects
    EXPECT_EQ(texts[4], "");  // "DLG" entries belong to the dialog library
    EXPECT_EQ(texts[5], "Load");
}

// With neither the start folder nor the program folder holding files, only the title is set and
// other texts stay empty.
TEST(TextTable, MissingFilesKeepTheTitle) {
    test::TestProgram t;
    t->start.StartDir = t->start.ProgramDir = t.dir + "nowhere/";
    LoadTextTable(*t);
    EXPECT_EQ(t->Text(M_TITLE), "Nubo");
    EXPECT_EQ(t->Text(M_QUIT_QUESTION), "");
}

// The listed numbers are spot checks on the files shipped in the source's data folder; each must
// be non-empty.
TEST(TextTable, ShippedFilesNameEveryText) {
    test::TestProgram t;
    t->start.StartDir = t->start.ProgramDir = std::string(NUBO_SOURCE_DIR) + "/data/";
    LoadTextTable(*t);
    EXPECT_EQ(t->Text(M_TITLE), "Nubo");
    for (int n : {1, 7, 10, 14, 24, 48, 54, 61, 66, 78, 176, 177, 212, 223, 229, 246, 263})
        EXPECT_FALSE(t->Text(n).empty()) << "text " << n;
}

}  // namespace
}  // namespace nubo
