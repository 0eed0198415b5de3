// The hyper generator's sounds: the sound list's names and menus, stepping, a dropped sample as
// entry 0, and what is prepared for the studio voice.
#include <gtest/gtest.h>

#include "dispatch/commands.h"
#include "platform/files.h"
#include "program/objects.h"
#include "studios/effects.h"
#include "studios/hyper_sounds.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// A program on the matrix scene whose sound list lives at nubo/hypsound, with samples expected
// under zeb/.
struct Sounds : test::TestProgram {
    Sounds() {
        Program& q = *p;
        q.screen.SceneMask = kSceneMatrix;
        q.screen.HighestObject = 800;
        q.screen.SetState(B_PAT1, 1);
        q.screen.SetState(B_CHAIN1, 1);
        q.start.ProgramDir = dir + "nubo/";
        q.start.RootDir = dir;
        q.start.EngineTempFile14 = dir + "tmp/eng14.tmp";
        // Coordinate slots 8 and 9 of the name field are set so a full name fits.
        q.screen.Objects[T_HYPSOUND].Coords[8] = 560;  // room for a name
        q.screen.Objects[T_HYPSOUND].Coords[9] = 36;
    }
    // Writes the sound list: file, name line, placement line per entry.
    void List(const std::vector<std::array<std::string, 3>>& entries, const std::string& tail = "") {
        std::string text;
        // Each entry takes three CRLF lines: file, name and placement. The tail is appended as is,
        // to write partial entries.
        for (const auto& e : entries) text += e[0] + "\r\n" + e[1] + "\r\n" + e[2] + "\r\n";
        text += tail;
        test::WriteFile(p->start.ProgramDir + "hypsound", text);
    }
    // Only the file's presence matters here; it decides whether a menu item is enabled.
    void Sound(const std::string& file) { test::WriteFile(dir + "zeb/" + file, "RIFF"); }
    std::string Prepared() {  // the source of the last RWavToTemp
        for (auto it = engine.calls.rbegin(); it != engine.calls.rend(); ++it)
            if (it->rfind("RWavToTemp(", 0) == 0) return it->substr(11, it->find(',') - 11);
        return "none";
    }
};

// A name after ## is trimmed, and a trailing number above 0 is cut, so Kick012 becomes Kick while
// Kick000 stays. For a name line like abc, the file name without folder and extension is shown
// instead. The entry number always follows in brackets.
TEST(HyperDisplayName, ListRules) {
    struct Case { const char* file; const char* name; int entry; const char* shown; };
    const Case cases[] = {
        {"hyps/Deep_Synth.wav", "## Deep Synth", 1, "Deep Synth (1)"},
        {"hyps/Middle.wav", "abc", 7, "Middle (7)"},  // three characters: the file name's middle alone
        {"hyps/Tom.wav", "## Tom", 2, "Tom (2)"},     // exactly five: kept as it is
        {"x.wav", "## Kick012", 3, "Kick (3)"},       // a trailing number above 0 goes
        {"x.wav", "## Kick000", 4, "Kick000 (4)"},    // one of 0 stays
        {"x.wav", "##   Pad  ", 5, "Pad (5)"},
        {"x.wav", "##", 6, " (6)"},
    };
    for (const Case& c : cases) EXPECT_EQ(HyperDisplayName(c.file, c.name, c.entry), c.shown) << c.name;
}

TEST(DroppedHyperName, TwentyCharactersAndThreeDots) {
    // The name is trimmed and wrapped in brackets. Past 20 characters, it keeps the first 20 and
    // adds three dots.
    EXPECT_EQ(DroppedHyperName(" Pulse Bass "), "[Pulse Bass]");
    EXPECT_EQ(DroppedHyperName("12345678901234567890"), "[12345678901234567890]");
    EXPECT_EQ(DroppedHyperName("1234567890123456789012345"), "[12345678901234567890...]");
}

TEST(LadeHypMenu, PlacesEntriesByGroupAndCaption) {
    Sounds s;
    // A placement line reads #g caption, where g picks the top-level group and the caption names a
    // submenu within it.
    s.List({{"hyps/a.wav", "## Deep", "#0 synth bass"},
            {"hyps/b.wav", "## Acid", "#0 Synth Bass"},  // the same submenu, whatever the case; it recaptions
            {"hyps/c.wav", "## Finger", "#0 Electric"},
            {"hyps/d.wav", "## Kick", "#1 Kicks"},
            {"hyps/e.wav", "## Pad", "#3 Pads"}},
           "hyps/f.wav\r\n## Half\r\n");  // a partial entry at the end is left out
    for (const char* f : {"hyps/a.wav", "hyps/c.wav", "hyps/d.wav", "hyps/e.wav"}) s.Sound(f);
    LadeHypMenu(*s);
    const HyperSounds& h = s->studios.Hyper;
    // Keys are (item within its submenu, group*100 + submenu), mapped to entry numbers. Entry 4 is
    // group 1, submenu 0, item 0, so its key is (0,100). Entry 3 is the second submenu of group 0,
    // so its key is (0,1).
    const std::map<std::pair<int, int>, int> expected = {
        {{0, 0}, 1}, {{1, 0}, 2}, {{0, 1}, 3}, {{0, 100}, 4}, {{0, 300}, 5}};
    EXPECT_EQ(h.MenuPosition, expected);
    const std::vector<MenuItem> menu = HyperMenu(*s);
    ASSERT_EQ(menu.size(), 4u) << "no extra item before a drop";
    EXPECT_EQ(menu[0].Caption, "Bass");
    ASSERT_EQ(menu[0].Children.size(), 2u);
    EXPECT_EQ(menu[0].Children[0].Caption, "Synth Bass");
    ASSERT_EQ(menu[0].Children[0].Children.size(), 2u);
    EXPECT_EQ(menu[0].Children[0].Children[1].Caption, "Acid (2)");
    // b.wav was never written, so Acid is listed but disabled.
    EXPECT_FALSE(menu[0].Children[0].Children[1].Enabled) << "its file is missing";
    EXPECT_TRUE(menu[0].Children[0].Children[0].Enabled);
    EXPECT_EQ(menu[0].Children[1].Children[0].Caption, "Finger (3)");
    EXPECT_EQ(menu[1].Children[0].Caption, "Kicks");
    EXPECT_FALSE(menu[2].Enabled) << "an empty group";
    EXPECT_EQ(menu[3].Children[0].Children[0].Caption, "Pad (5)");
    // Index 6 lies past the five complete entries, so the partial sixth entry stored nothing.
    EXPECT_TRUE(h.FileName[6].empty());
}

TEST(LadeHypMenu, SubmenusPastAGroupsCountAreNumberedButNotShown) {
    Sounds s;
    std::vector<std::array<std::string, 3>> list;
    // Eight entries, each in its own submenu of group 1.
    for (int n = 0; n < 8; ++n) list.push_back({"hyps/k" + std::to_string(n) + ".wav", "## Kick", "#1 Kit " + std::to_string(n)});
    s.List(list);
    LadeHypMenu(*s);
    EXPECT_EQ(HyperMenu(*s)[1].Children.size(), 6u) << "drums hold six submenus";
    // Entry 8 sits in submenu 7 of group 1, so its position is (0,107) even though only six
    // submenus are shown.
    EXPECT_EQ(s->studios.Hyper.MenuPosition.at({0, 107}), 8);
}

TEST(LadeHypMenu, AMissingListGivesEmptyMenusAndSilence) {
    Sounds s;
    LadeHypMenu(*s);
    const std::vector<MenuItem> menu = HyperMenu(*s);
    ASSERT_EQ(menu.size(), 4u);
    for (const MenuItem& group : menu) {
        EXPECT_TRUE(group.Children.empty()) << group.Caption;
        EXPECT_FALSE(group.Enabled) << group.Caption;
    }
    // With no entries, the scripted choice and both steps leave Current at 1 and prepare no file;
    // the voice is loaded empty.
    s->dialogs.ScriptedMenu = {MenuPath{0, 0, 0}};
    ShowHyperMenu(*s);
    HyperRauf(*s);
    HyperRunter(*s);
    EXPECT_EQ(s->studios.Hyper.Current, 1);
    EXPECT_FALSE(s.engine.Called("RWavToTemp(")) << "nothing to prepare";
    EXPECT_TRUE(s.engine.Called("RWaveLaden(,0,0,0)")) << "the voice is left without a sound";
}

TEST(HyperStepping, GoesRoundTheEntriesAndEntry0OnceASampleWasDropped) {
    Sounds s;
    std::vector<std::array<std::string, 3>> list;
    // Fills every entry, so the cases use 504 as the last one.
    for (int n = 1; n <= kHyperEntries; ++n) list.push_back({"hyps/s.wav", "## Sound", "#3 Synths"});
    s.List(list);
    LadeHypMenu(*s);
    HyperSounds& h = s->studios.Hyper;
    struct Case { bool dropped; int from; bool up; int to; };
    // Without a drop, stepping wraps between 1 and the last entry. With a drop, entry 0 sits
    // between them in both directions.
    const Case cases[] = {
        {false, 504, true, 1}, {true, 504, true, 0}, {true, 0, true, 1},    {false, 7, true, 8},
        {false, 1, false, 504}, {true, 1, false, 0}, {true, 0, false, 504}, {false, 8, false, 7},
    };
    for (const Case& c : cases) {
        h.SampleDropped = c.dropped;
        h.Current = c.from;
        if (c.up) HyperRauf(*s);
        else HyperRunter(*s);
        EXPECT_EQ(h.Current, c.to) << c.from << (c.up ? " up" : " down") << (c.dropped ? " with a drop" : "");
    }
}

TEST(HyperStepping, AShortListWrapsAtItsEnd) {
    Sounds s;
    s.List({{"hyps/a.wav", "## A", "#0 X"}, {"hyps/b.wav", "## B", "#0 X"}, {"hyps/c.wav", "## C", "#0 X"}});
    LadeHypMenu(*s);
    // With three entries, stepping up from 3 wraps to 1 and stepping down from 1 wraps back to 3.
    // Each step prepares that entry's file.
    s->studios.Hyper.Current = 3;
    HyperRauf(*s);
    EXPECT_EQ(s->studios.Hyper.Current, 1);
    HyperRunter(*s);
    EXPECT_EQ(s->studios.Hyper.Current, 3);
    EXPECT_EQ(s.Prepared(), s.dir + "zeb/hyps/c.wav");
}

TEST(HyperSounds, AMenuChoicePlaysThatEntry) {
    Sounds s;
    s.List({{"hyps/a.wav", "## Deep", "#0 Synth Bass"}, {"hyps/b.wav", "## Acid", "#0 Synth Bass"}});
    OpenHyperGenerator(*s);
    // Path 0,0,1 is the second item of group 0's first submenu, which is entry 2.
    s->dialogs.ScriptedMenu = {MenuPath{0, 0, 1}};
    s->screen.SetState(T_HYPSOUND, 1);  // the field is a button: the press lit it
    OKlick(*s, T_HYPSOUND, 1, 0, 0, 0);
    EXPECT_EQ(s->studios.Hyper.Current, 2);
    EXPECT_EQ(s.Prepared(), s.dir + "zeb/hyps/b.wav");
    // After the click, the field's state is back to 0, and the entry's name is the last text
    // drawn.
    EXPECT_EQ(s->screen.State(T_HYPSOUND), 0) << "its release fades nothing over the name";
    ASSERT_FALSE(s.platform.drawnTexts.empty());
    EXPECT_EQ(s.platform.drawnTexts.back(), "Acid (2)") << "the name is drawn last";
}

TEST(HyperSounds, ADroppedSampleIsEntry0AndItsExtraItem) {
    Sounds s;
    s.List({{"hyps/a.wav", "## Deep", "#0 Synth Bass"}});
    SampleTable& st = s->library.Samples;
    st.Source[10500] = kSourceFile;
    st.FilePath[10500] = s.dir + "loop.wav";
    st.Name[10500] = "A Name Of 25 Characters!!";
    // The drop makes sample 10500 entry 0. Opening the generator makes it current and prepares its
    // file.
    DropOnHyperGenerator(*s, 10500);
    OpenHyperGenerator(*s);
    const HyperSounds& h = s->studios.Hyper;
    EXPECT_EQ(h.Current, 0);
    EXPECT_EQ(s.Prepared(), s.dir + "loop.wav");
    std::vector<MenuItem> menu = HyperMenu(*s);
    ASSERT_EQ(menu.size(), 5u);
    // The fifth top-level item holds the dropped sample, shortened to 20 characters plus dots.
    EXPECT_EQ(menu[4].Caption, "[A Name Of 25 Charact...]");
    HyperRauf(*s);
    EXPECT_EQ(s.Prepared(), s.dir + "zeb/hyps/a.wav");
    // A path of just 4 picks that fifth top-level item, which brings back entry 0.
    s->dialogs.ScriptedMenu = {4};
    ShowHyperMenu(*s);
    EXPECT_EQ(h.Current, 0);
    EXPECT_EQ(s.Prepared(), s.dir + "loop.wav");
}

TEST(HyperSounds, ASoundThatCannotBePreparedLeavesTheVoiceSilent) {
    Sounds s;
    s.List({{"hyps/gone.wav", "## Gone", "#0 X"}});
    LadeHypMenu(*s);
    // This content stands for an earlier sound left in the temp file.
    test::WriteFile(s->start.EngineTempFile14, "the sound before");
    s.engine.wavToTempFails = true;
    // When RWavToTemp fails, the voice is loaded empty and the temp file is removed, so the
    // earlier sound cannot play.
    MatrixPlay(*s, MatrixStart::Neu, 0);
    EXPECT_TRUE(s.engine.Called("RWavToTemp(" + s.dir + "zeb/hyps/gone.wav"));
    EXPECT_TRUE(s.engine.Called("RWaveLaden(,0,0,0)"));
    EXPECT_FALSE(FileExists(s->start.EngineTempFile14)) << "never the sound before";
}

}  // namespace
}  // namespace nubo
