// The pop-up menu in the window: submenus by hover and arrows, greyed items, check marks.
#include <gtest/gtest.h>

#include "engine/ui/window_dialogs.h"
#include "platform/vkeys.h"
#include "support/fakes.h"

namespace nubo {
namespace {

constexpr uint32_t kGreyText = 0xFF6E7580u, kBackground = 0xFF102030u;

// Bass > {Synth Bass > {Deep, Acid (greyed)}, Electric > {Finger}}, Drums (greyed, empty), Extra.
std::vector<MenuItem> Tree() {
    MenuItem deep{"Deep"}, acid{"Acid", false}, finger{"Finger"};
    MenuItem synth{"Synth Bass", true, false, {deep, acid}};
    MenuItem electric{"Electric", true, false, {finger}};
    MenuItem bass{"Bass", true, false, {synth, electric}};
    MenuItem drums{"Drums", false};
    MenuItem extra{"Extra", true, true};
    return {bass, drums, extra};
}

struct MenuWindow : ::testing::Test {
    test::FakePlatform platform;
    WindowDialogs dialogs{platform};
    Image shown;  // the picture as the menu stood when the events ran out
    int idle = 0;

    void SetUp() override {
        platform.picture = Image(1280, 960, kBackground);
        platform.onWait = [this] {
            if (!platform.events.empty()) {
                idle = 0;
                return;
            }
            if (idle++ == 0) shown = platform.picture;
            if (idle > 3) platform.events.push_back({InputEvent::Close});
        };
    }
    void key(int k) {
        InputEvent e{InputEvent::KeyDown};
        e.key = k;
        platform.events.push_back(e);
    }
    void pointer(InputEvent::Kind kind, int x, int y) {
        InputEvent e{kind};
        e.button = kLeftButton;
        e.x = x;
        e.y = y;
        platform.events.push_back(e);
    }
    // The fake font is 7 pixels a character and 12 high: rows are 26 apart at 960 lines, and a
    // level is its longest caption plus 42 wide.
    static constexpr int kRow = 26;
    static int RowY(int top, int row) { return top + 2 + row * kRow + kRow / 2; }
};

TEST_F(MenuWindow, ArrowsWalkIntoSubmenusAndPastGreyedItems) {
    for (int k : {vk::Down, vk::Right, vk::Right, vk::Down, vk::Return}) key(k);
    // Down: Bass; Right: its submenu on Synth Bass; Right: Deep; Down skips the greyed Acid.
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, 100).Indexes, (std::vector<int>{0, 0, 0}));
    for (int k : {vk::Down, vk::Right, vk::Down, vk::Return, vk::Return}) key(k);
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, 100).Indexes, (std::vector<int>{0, 1, 0})) << "Return opens, then chooses";
    for (int k : {vk::Down, vk::Down, vk::Return}) key(k);
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, 100).Indexes, (std::vector<int>{2})) << "Down skips the greyed Drums";
}

TEST_F(MenuWindow, TheWheelMovesTheLitItemOfTheColumnUnderThePointer) {
    auto wheel = [&](int x, int y, int notches) {
        InputEvent e{InputEvent::Wheel};
        e.x = x;
        e.y = y;
        e.wheelY = notches;
        platform.events.push_back(e);
    };
    wheel(110, RowY(100, 0), -1);  // from Bass one down, past the greyed Drums
    key(vk::Return);
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, 100).Indexes, (std::vector<int>{2}));
    wheel(110, RowY(100, 2), 1);  // from Extra one up: Bass, whose submenu opens
    for (int k : {vk::Down, vk::Right, vk::Return}) key(k);  // Synth Bass, then Deep
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, 100).Indexes, (std::vector<int>{0, 0, 0}));
    wheel(5, 5, -1);  // outside every column: nothing lit, nothing chosen
    key(vk::Return);
    EXPECT_FALSE(dialogs.PopupMenuTree(Tree(), 100, 100).Chosen());
}

TEST_F(MenuWindow, LeftAndEscapeCloseOneLevelEscapeAtTheTopCancels) {
    for (int k : {vk::Down, vk::Right, vk::Down, vk::Right, vk::Left, vk::Escape, vk::Down, vk::Return}) key(k);
    // After closing both submenus the top level's hot item is still Bass: Down skips to Extra.
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, 100).Indexes, (std::vector<int>{2}));
    for (int k : {vk::Down, vk::Right, vk::Escape, vk::Escape}) key(k);
    EXPECT_FALSE(dialogs.PopupMenuTree(Tree(), 100, 100).Chosen());
    EXPECT_EQ(platform.picture.at(110, 110), kBackground) << "the menu leaves nothing behind";
}

TEST_F(MenuWindow, HoverOpensSubmenusAndGreyedItemsCannotBeClicked) {
    const int top = 100, w0 = 7 * 5 + 42, w1 = 7 * 10 + 42;  // "Extra" and "Synth Bass" are the longest
    pointer(InputEvent::MouseMove, 110, RowY(top, 0));               // Bass opens its submenu
    pointer(InputEvent::MouseMove, 100 + w0 + 10, RowY(top, 0));      // Synth Bass opens its own
    pointer(InputEvent::MouseDown, 100 + w0 + w1 + 10, RowY(top, 1));
    pointer(InputEvent::MouseUp, 100 + w0 + w1 + 10, RowY(top, 1));   // Acid is greyed: nothing
    pointer(InputEvent::MouseDown, 110, RowY(top, 1));
    pointer(InputEvent::MouseUp, 110, RowY(top, 1));                  // Drums is greyed: nothing
    EXPECT_FALSE(dialogs.PopupMenuTree(Tree(), 100, top).Chosen());
    pointer(InputEvent::MouseMove, 110, RowY(top, 0));
    pointer(InputEvent::MouseMove, 100 + w0 + 10, RowY(top, 0));
    EXPECT_FALSE(dialogs.PopupMenuTree(Tree(), 100, top).Chosen());
    // The greyed Acid is drawn grey in the open third level.
    EXPECT_EQ(shown.at(100 + w0 + w1 + 2 + 16 + 3, top + 2 + kRow + 4 + 3), kGreyText);
    pointer(InputEvent::MouseMove, 110, RowY(top, 0));
    pointer(InputEvent::MouseMove, 100 + w0 + 10, RowY(top, 0));
    pointer(InputEvent::MouseDown, 100 + w0 + w1 + 10, RowY(top, 0));
    pointer(InputEvent::MouseUp, 100 + w0 + w1 + 10, RowY(top, 0));
    EXPECT_EQ(dialogs.PopupMenuTree(Tree(), 100, top).Indexes, (std::vector<int>{0, 0, 0}));
}

TEST_F(MenuWindow, ASubmenuThatDoesNotFitOpensToTheLeft) {
    const int x = 1280 - (7 * 5 + 42);  // the top level ends at the window's edge
    pointer(InputEvent::MouseMove, x + 10, RowY(100, 0));
    EXPECT_FALSE(dialogs.PopupMenuTree(Tree(), x, 100).Chosen());
    // The submenu stands left of the top level: its caption "Synth Bass" starts 16 into it.
    EXPECT_NE(shown.at(x - (7 * 10 + 42) + 16 + 3, RowY(100, 0)), kBackground);
}

TEST(ScriptedMenus, AnswerAnIndexOrAPathAndRecordTheTree) {
    ScriptedDialogs d;
    d.ScriptedMenu = {1, MenuPath{0, 1, 0}};
    EXPECT_EQ(d.PopupMenu({"Import order", "Alphabetical"}, 0, 0, 1), 1);
    EXPECT_EQ(d.PopupMenuTree(Tree(), 0, 0).Indexes, (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(d.MenusShown.size(), 2u);
    EXPECT_EQ(d.MenusShown[0].checked, 1);
    EXPECT_EQ(d.MenusShown[1].items, (std::vector<std::string>{"Bass", "Drums", "Extra"}));
    EXPECT_EQ(d.MenusShown[1].checked, 2);
    EXPECT_EQ(d.MenusShown[1].tree[0].Children[1].Caption, "Electric");
    EXPECT_EQ(d.PopupMenu({"a"}, 0, 0), -1) << "an empty queue and no window: nothing chosen";
}

}  // namespace
}  // namespace nubo
