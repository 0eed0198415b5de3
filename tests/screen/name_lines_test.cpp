// A sample's second line that holds a path, shown by its folder's own name where it does not fit:
// the rule itself, and the studios' sample fields that use it.
#include <gtest/gtest.h>

#include "program/objects.h"
#include "screen/name_lines.h"
#include "screen/screen_fixture.h"
#include "screen/status_text.h"

namespace nubo {
namespace {

TEST(FolderNameLine, APathGivesWayToItsFolderAndKeepsTheNumbering) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/zeb/HYPERSAV/demo.001.wav-1[hyper]", "HYPERSAV-1[hyper]"},
        {"/home/ann/zeb/RECSAV/record012.wav-12[record]", "RECSAV-12[record]"},
        {"/home/ann/Music/Loops/", "Loops"},                        // an import names its folder
        {"/home/ann/Music/Loops/-2[time]", "Loops-2[time]"},        // and its conversion
        {"/z/HYPERSAV/demo.001.wav-1[hyper]-3[effect]", "HYPERSAV-1[hyper]-3[effect]"},
        {"/home/ann/Music/loop.wav", "Music"},
        {"c:\\nubo\\zeb\\RECSAV\\record001.wav-1[record]", "RECSAV-1[record]"},  // old records
        {"c:\\loops\\", "loops"},
        // Nothing shorter, or no path at all: the line as it is.
        {"/take.wav-1[record]", "/take.wav-1[record]"},
        {"c:\\take.wav", "c:\\take.wav"},
        {"/", "/"},
        {"Room Kit", "Room Kit"},
        {"AC/DC riff", "AC/DC riff"},
        {"Drums-1[time]", "Drums-1[time]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderNameLine(c.line), c.shown) << c.line;

    EXPECT_EQ(FolderNameInDisplayName("demo.001 /home/ann/zeb/HYPERSAV/demo.001.wav-1[hyper]"), "demo.001 HYPERSAV-1[hyper]");
    EXPECT_EQ(FolderNameInDisplayName("my loop.wav /home/ann/Music/Loops/"), "my loop.wav Loops");
    EXPECT_EQ(FolderNameInDisplayName("Hip Hop Beat Room Kit"), "Hip Hop Beat Room Kit");

    const std::string path = "/home/ann/Music/Loops/";
    EXPECT_EQ(FittedNameLine(path, [](const std::string&) { return true; }), path);
    EXPECT_EQ(FittedNameLine(path, [](const std::string&) { return false; }), "Loops");
}

// The fake platform measures 7 pixels a character.
TEST(StudioSampleFields, APathGivesWayBeforeTheNameAndTheTempoStaysWhole) {
    test::ScreenProgram t(480, 120);
    t->start.ActivationComplete = true;
    t->screen.SceneMask = kSceneHaupt | kSceneStretch | kSceneEffect;
    t.Add(T_FXSAMPLE, kSpecial, kSceneEffect, 10, 10, 400, 20);
    t.Add(T_SOURCE, kSpecial, kSceneStretch, 10, 40, 280, 20);
    const std::string take = "demo.001 /home/ann/.local/share/nubo/zeb/HYPERSAV/demo.001.wav-1[hyper]";

    Textanzeige(*t, "EffektSample", take);
    EXPECT_EQ(t.platform.drawnTexts.back(), "demo.001 HYPERSAV-1[hyper]");
    Textanzeige(*t, "EffektSample", "Hip Hop Beat Room Kit");
    EXPECT_EQ(t.platform.drawnTexts.back(), "Hip Hop Beat Room Kit");

    // 40 characters fit the source field: the tempo in brackets takes 21 of them.
    Textanzeige(*t, "TimeStretchOrginal", "loop.wav /home/ann/Music/Loops/  [Original: 120 BPM]");
    EXPECT_EQ(t.platform.drawnTexts.back(), "loop.wav Loops  [Original: 120 BPM]");
    Textanzeige(*t, "TimeStretchOrginal", "A loop with a name far too long to fit  [Original: 120 BPM]");
    const std::string shown = t.platform.drawnTexts.back();
    EXPECT_LE(int(shown.size()) * 7, 280) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 24), "...  [Original: 120 BPM]") << shown;
}

}  // namespace
}  // namespace nubo
