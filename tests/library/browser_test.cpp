#include <gtest/gtest.h>

#include "dispatch/follow_ups.h"
#include "arrangement/arrangement_fixture.h"
#include "library/browser.h"

namespace nubo {
namespace {

// The browser area: buttons inside x 10..1270 from y 810, gaps of 6 pixels.
struct BrowserFixture : test::ArrangementProgram {
    explicit BrowserFixture(int pixelsPerBar = 50) : ArrangementProgram(pixelsPerBar, 32, 35) {
        p->library.GroupListEnd.fill(0);
        lastPosition = 0;
    }
    // count samples of `bars` bars each into browser group 0, numbered from 100.
    void fill(int count, int bars) {
        for (int k = 0; k < count; ++k) AddSample(100 + k, 1, bars);
        p->library.GroupListEnd.fill(lastPosition);
        p->library.GroupListEnd[0] = 0;
    }
    BrowserState& b() { return p->library.Browser; }
};

TEST(Browser, ButtonsAreCappedAtFourteenBarsAndRowsAreCentred) {
    BrowserFixture t(40);  // the 1024 layout's bar width
    t->start.LayoutDivisor = 25;  // gaps of 4
    t.fill(3, 20);
    SButt(*t, 0);
    ASSERT_EQ(t.b().ButtonCount, 3);
    // Two 560-pixel buttons fit a 1260-pixel row: (1270 - (10 + 2 * 564) - 4) / 2 = 64 each side.
    EXPECT_EQ(t.b().PageButtons[0].X, 10 + 64);
    EXPECT_EQ(t.b().PageButtons[1].X, 10 + 64 + 564);
    EXPECT_EQ(t.b().PageButtons[2].Y, 810 + 32 + 4);
    EXPECT_EQ(t.b().RowCount, 2);
    t->library.Samples.Source[100] = kSourceFile;  // an own sample: the help names it
    EXPECT_EQ(BrowserHelpText(*t, 10 + 64 + 559, 815), "Loop 100\rGroup 1");
    EXPECT_EQ(BrowserHelpText(*t, 10 + 64 + 562, 815), "");  // in the gap
}

TEST(Browser, TenRowsScrollInStepsOf13107AndStopSixRowsDown) {
    BrowserFixture t;
    t.fill(10 * 4, 6);  // four 300-pixel buttons a row
    SButt(*t, 0);
    EXPECT_EQ(t.b().RowCount, 10);
    EXPECT_EQ(BrowserScrollStep(*t), 13107);
    EXPECT_EQ(t.b().ButtonCount, 6 * 4);  // six rows shown
    EXPECT_TRUE(t.b().MoreRows);
    for (int k = 0; k < 9; ++k) ScrollDown(*t);
    EXPECT_EQ(t.b().FirstRow, 6);
    EXPECT_EQ(t.b().PageButtons[0].Sample, 100 + 6 * 4);
    EXPECT_EQ(t.b().PageButtons[0].Y, 810);
    EXPECT_FALSE(t.b().MoreRows);
    ScrollUp(*t);
    EXPECT_EQ(t.b().FirstRow, 5);
}

TEST(Browser, AnEmptyGroupShowsNoButtonsAndOneRow) {
    BrowserFixture t;
    t.fill(5, 1);
    SButt(*t, 3);
    EXPECT_EQ(t.b().ButtonCount, 0);
    EXPECT_EQ(t.b().RowCount, 1);
    EXPECT_EQ(SampleKlick(*t, kLeftButton, 0, 20, 820), 0);
}

TEST(Browser, ARubberBandMarksTheButtonsItTouchesAndADragOfAMarkedOneShowsTheFrame) {
    BrowserFixture t;
    t.fill(4, 2);
    SButt(*t, 0);
    const auto& pb = t.b().PageButtons;
    // From the middle of button 1 to the middle of button 2.
    SelSa(*t, 0, pb[1].X + 50, 800, pb[2].X + 50 - (pb[1].X + 50), 40);
    EXPECT_EQ(pb[0].Marked, 0);
    EXPECT_EQ(pb[1].Marked, 1);
    EXPECT_EQ(pb[2].Marked, 1);
    EXPECT_TRUE(BrowserHasMarks(*t));
    EXPECT_EQ(SampleKlick(*t, kLeftButton, 0, pb[1].X + 5, pb[1].Y + 5), -1);
    EXPECT_TRUE(t.b().MultiDrag);
    EXPECT_EQ(t.b().MultiX, pb[1].X - 2);
    EXPECT_EQ(t.b().MultiW, pb[2].X + 100 - pb[1].X + 4);
    EXPECT_TRUE(BrowserDragRunning(*t));
    SampiAus(*t);
    EXPECT_FALSE(BrowserDragRunning(*t));
    ScrollDown(*t);  // fewer than six rows: stays at the top, marks stay
    EXPECT_TRUE(BrowserHasMarks(*t));
}

TEST(Browser, TheSampleMenuOffersRenameAndDeleteOnlyForOwnSamplesAndRunsTheSortModes) {
    BrowserFixture t;
    t.fill(2, 1);
    t.AddSample(10300, 1, 1);
    t->library.GroupListEnd.fill(t.lastPosition);
    t->library.GroupListEnd[0] = 0;
    for (int n = 0; n < 200; ++n) t->start.Texts[size_t(n)] = "text " + std::to_string(n);
    SButt(*t, 0);
    struct Case { int button; size_t entries; } cases[] = {{0, 4}, {2, 6}};
    for (const Case& c : cases) {
        const BrowserButton& b = t.b().PageButtons[size_t(c.button)];
        t.dialogs.ScriptedMenu = {1};
        EXPECT_EQ(SampleClick(*t, kRightButton, 0, b.X + 2, b.Y + 2), -1);
        EXPECT_EQ(SampleMenuItems(*t).size(), c.entries) << b.Sample;
        EXPECT_EQ(t->library.SortMode, 2);
        t->library.SortMode = 1;
    }
}

TEST(Browser, HelpTextsNameOnlyOwnSamplesWithLongEnoughNames) {
    struct Case { int16_t source; const char* name; const char* name2; const char* text; } cases[] = {
        {kSourceFile, "Take", "Recorded", "Take\rRecorded"},
        {10, "Hyper 1", "Saw Lead", "Hyper 1\rSaw Lead"},
        {kSourceMain, "Pulse Bass", "Synth Am", ""},  // the library's loops: the browser's own help
        {kSourceFile, "Rec", "One", ""},              // 7 characters: too short
    };
    for (const Case& c : cases) {
        BrowserFixture t;
        t.fill(1, 1);
        SampleTable& st = t->library.Samples;
        st.Source[100] = c.source;
        st.Name[100] = c.name;
        st.Name2[100] = c.name2;
        SButt(*t, 0);
        const BrowserButton& b = t.b().PageButtons[0];
        EXPECT_EQ(BrowserHelpText(*t, b.X + 2, b.Y + 2), c.text) << c.name;
    }
}

// A take's second line is the path of its file: the block shows it where it fits and the name of
// the folder it lies in where it does not; the balloon likewise against the layout's width. The
// library keeps the path. The fake platform measures 7 pixels a character.
TEST(Browser, APathInTheSecondLineShowsAsItsFolderWhereItDoesNotFit) {
    const std::string path = "/home/ann/.local/share/nubo/zeb/HYPERSAV/demo.001.wav-1[hyper]";  // 434 pixels
    struct Case { int bars; int layoutWidth; const char* block; const char* balloon; } cases[] = {
        {4, 1280, "HYPERSAV-1[hyper]", nullptr},   // 200 pixels: the folder
        {10, 1280, nullptr, nullptr},              // 500 pixels: the whole path
        {10, 440, nullptr, "HYPERSAV-1[hyper]"},   // a balloon wider than the layout: the folder
    };
    for (const Case& c : cases) {
        BrowserFixture t;
        t->start.LayoutWidth = c.layoutWidth;
        t.fill(1, c.bars);
        SampleTable& st = t->library.Samples;
        st.Source[100] = kSourceFile;
        st.Name[100] = "demo.001";
        st.Name2[100] = path;
        t.gfx.blocks.clear();
        SButt(*t, 0);
        ASSERT_FALSE(t.gfx.blocks.empty());
        EXPECT_EQ(t.gfx.blocks.back().name, "demo.001");
        EXPECT_EQ(t.gfx.blocks.back().name2, c.block ? c.block : path) << c.bars << " bars";
        const BrowserButton& b = t.b().PageButtons[0];
        EXPECT_EQ(BrowserHelpText(*t, b.X + 2, b.Y + 2), "demo.001\r" + std::string(c.balloon ? c.balloon : path));
        EXPECT_EQ(st.Name2[100], path);
    }
}

TEST(Browser, ADragStartsAtTheFirstPixelAndAMoveToAGroupMarksTheLibraryChanged) {
    BrowserFixture t;
    t.fill(1, 1);
    t.AddSample(10300, 1, 1);
    t->library.GroupListEnd.fill(t.lastPosition);
    t->library.GroupListEnd[0] = 0;
    SButt(*t, 0);
    const BrowserButton& b = t.b().PageButtons[1];
    ASSERT_EQ(b.Sample, 10300);
    t.event(InputEvent::MouseDown, kLeftButton, 0, b.X + 5, b.Y + 5);
    ASSERT_TRUE(BrowserDragRunning(*t));
    t.event(InputEvent::MouseMove, kLeftButton, 0, b.X + 6, b.Y + 5);
    EXPECT_TRUE(DragPictureShown(*t));
    t->transport.Aids.DragOverGroup = 3;  // over the fourth group's button
    FinishSampleDrag(*t);
    EXPECT_EQ(t->library.Samples.SoundGroup[10300], 4);
    EXPECT_TRUE(t->start.LibraryChanged);
}

TEST(Browser, TheSortMenuChecksTheOrderInUse) {
    BrowserFixture t;
    t.fill(1, 1);
    SButt(*t, 0);
    const BrowserButton& b = t.b().PageButtons[0];
    for (int choice : {3, 1, 0}) {
        t.dialogs.ScriptedMenu = {choice};
        SampleClick(*t, kRightButton, 0, b.X + 2, b.Y + 2);
    }
    ASSERT_EQ(t.dialogs.MenusShown.size(), 3u);
    EXPECT_EQ(t.dialogs.MenusShown[0].checked, 0) << "import order at first";
    EXPECT_EQ(t.dialogs.MenusShown[1].checked, 3) << "by length";
    EXPECT_EQ(t.dialogs.MenusShown[2].checked, 1) << "alphabetical";
}

}  // namespace
}  // namespace nubo
