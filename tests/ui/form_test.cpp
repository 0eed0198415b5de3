// Modal forms in the window and the text fields' editing, driven by scripted events.
#include <gtest/gtest.h>

#include "engine/ui/window_dialogs.h"
#include "platform/vkeys.h"
#include "support/fakes.h"

namespace nubo {
namespace {

TEST(TextEdit, EditsByCharactersNeverSplittingOne) {
    struct Case {
        const char* name;
        std::function<void(TextEdit&)> run;
        std::string text;
        size_t caret;
    };
    // Carets count bytes, not characters: in "the limit counts characters" three two-byte
    // characters fit, so the caret ends at 6.
    const Case cases[] = {
        {"backspace takes a whole two-byte character", [](TextEdit& e) { e.SetText("Caf\xC3\xA9"); e.Backspace(); }, "Caf", 3},
        {"delete after Home takes the euro sign", [](TextEdit& e) { e.SetText("\xE2\x82\xAC" "5"); e.Home(false); e.Delete(); }, "5", 0},
        {"shift+left selects one character, typing replaces it",
         [](TextEdit& e) { e.SetText("ab\xC3\xA9"); e.Left(true); e.Insert("e"); }, "abe", 3},
        {"left ends a selection at its start", [](TextEdit& e) { e.SetText("abc"); e.SelectAll(); e.Left(false); e.Insert("x"); }, "xabc", 1},
        {"home and end with shift select to the ends",
         [](TextEdit& e) { e.SetText("abcd"); e.SetCaret(2, false); e.End(true); e.Backspace(); }, "ab", 2},
        {"line breaks and control characters are dropped", [](TextEdit& e) { e.Insert("one\r\ntwo\tthree"); }, "onetwothree", 11},
        {"invalid bytes are dropped", [](TextEdit& e) { e.Insert("a\xFF\xC3" "b"); }, "ab", 2},
        {"the limit counts characters", [](TextEdit& e) { e.MaxChars = 3; e.Insert("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"); }, "\xC3\xA9\xC3\xA9\xC3\xA9", 6},
        {"a caret inside a character snaps back", [](TextEdit& e) { e.SetText("\xC3\xA9x"); e.SetCaret(1, false); e.Insert("y"); }, "y\xC3\xA9x", 1},
        {"backspace at the start does nothing", [](TextEdit& e) { e.SetText("a"); e.Home(false); e.Backspace(); }, "a", 0},
    };
    // Each case gets a fresh TextEdit, so no state carries over, and its name marks any failure.
    for (const Case& c : cases) {
        TextEdit e;
        c.run(e);
        EXPECT_EQ(e.Text(), c.text) << c.name;
        EXPECT_EQ(e.Caret(), c.caret) << c.name;
    }
}

TEST(TextEdit, EightBitFormOfNames) {
    struct Case {
        std::string utf8, latin1;
    };
    const Case cases[] = {
        {"Bass", "Bass"},
        {"Caf\xC3\xA9 \xC3\x9F", "Caf\xE9 \xDF"},     // within Latin-1: one byte each
        {"\xE2\x82\xAC 5", "? 5"},                     // beyond it: a question mark
        {"\xF0\x9F\x8E\xB8 Riff", "? Riff"},           // four-byte characters too
        {"a\"b", "a\"b"},                              // quotes are the library writer's business
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
        // The round trip is skipped where '?' replaced a character, because that conversion loses
        // information.
        if (c.latin1.find('?') == std::string::npos) {
            EXPECT_EQ(Latin1ToUtf8(c.latin1), c.utf8) << c.utf8;
        }
    }
    // Text that is already valid UTF-8 passes through unchanged and is not converted a second time
    // byte by byte.
    EXPECT_EQ(Latin1ToUtf8("Caf\xC3\xA9"), "Caf\xC3\xA9");  // already UTF-8: unchanged
}

struct FormWindow : ::testing::Test {
    test::FakePlatform platform;
    WindowDialogs dialogs{platform};
    Form form;
    std::vector<int> checks;

    void SetUp() override {
        // A coloured picture lets the last check in the keyboard test tell restored pixels from a
        // cleared screen.
        platform.picture = Image(1280, 960, 0xFF102030u);
        // idle is never reset, so after the script is used up and more than 100 waits pass, a
        // Close ends RunForm.
        platform.onWait = [this] {
            if (platform.events.empty() && ++idle > 100) platform.events.push_back({InputEvent::Close});
        };
        form.Name = "Msg";
        form.W = 3000;
        form.H = 1500;
        // Positions and sizes are in twips; the dialog converts them to pixels.
        auto add = [&](FormItemKind k, const char* name, int x, int y, int w, int h, const char* caption) {
            FormItem it;
            it.Kind = k;
            it.Name = name;
            it.X = x, it.Y = y, it.W = w, it.H = h;
            it.Caption = caption;
            form.Items.push_back(std::move(it));
        };
        add(FormItemKind::Label, "Label3", 150, 0, 0, 0, "First line:");
        add(FormItemKind::TextField, "Text1", 150, 150, 2700, 300, "");
        add(FormItemKind::TextField, "Text2", 150, 500, 2700, 300, "");
        add(FormItemKind::CheckBox, "Quick", 150, 850, 2700, 250, "Quick help");
        add(FormItemKind::Button, "abb", 150, 1150, 1200, 300, "Cancel");
        add(FormItemKind::Button, "Ok", 1650, 1150, 1200, 300, "OK");
        // Both fields start with text so the tests can show that entering a field selects its
        // text.
        form.Item("Text1").Edit.SetText("Old");
        form.Item("Text2").Edit.SetText("Two");
        // Cancel marks the button Escape presses, and Default marks the one Return presses while a
        // field has the focus.
        form.Item("abb").Cancel = true;
        form.Item("Ok").Default = true;
        // Records the item index of each toggled box, which tests compare with form.Find.
        form.OnCheck = [this](Form&, int item) { checks.push_back(item); };
    }

    void key(int k, int shift = 0) {
        InputEvent e{InputEvent::KeyDown};
        e.key = k;
        e.shift = shift;
        platform.events.push_back(e);
    }
    // Takes code points rather than bytes, so 0xE9 and 0x20AC each arrive as one key press.
    void type(std::initializer_list<int> codePoints) {
        for (int c : codePoints) {
            InputEvent e{InputEvent::KeyPress};
            e.key = c;
            platform.events.push_back(e);
        }
    }
    // Where an item lies: 1/15 pixel per twip, scaled by 960 / 720 in this picture, in a form
    // without a title centred in the picture.
    void click(int twipX, int twipY) {
        // Worked example: px(3000) rounds 266.67 to 267, so w = 271 and h = 137; click(300, 950)
        // lands at x = 504 + 2 + 27 = 533 and y = 411 + 2 + 84 = 497.
        auto px = [](int t) { return int(std::lround(t / 15.0 * 960 / 720)); };
        int w = px(form.W) + 4, h = px(form.H) + 4;
        int x = (1280 - w) / 2 + 2 + px(twipX), y = (960 - h) / 2 + 2 + px(twipY);
        for (auto kind : {InputEvent::MouseDown, InputEvent::MouseUp}) {
            InputEvent e{kind};
            e.button = kLeftButton;
            e.x = x;
            e.y = y;
            platform.events.push_back(e);
        }
    }
    int idle = 0;
};

// "Old" is selected on entry, so typing gives "Ab", then "XAb", and Backspace at the end leaves
// "XA". Tab order runs through the fields, the box and then both buttons, and skips the label.
TEST_F(FormWindow, KeyboardEditsFieldsInTabOrderAndReturnPressesTheDefault) {
    type({'A', 'b'});              // the first field's text is selected on entry: replaced
    key(vk::Home);
    type({'X'});
    key(vk::End);
    key(vk::Back);                 // "XA"
    key(vk::Tab);                  // the second field, its text selected
    // The é takes two bytes and the € takes three, so Shift+Left selects exactly the three bytes
    // of the euro sign.
    type({0xE9, 0x20AC});          // typed as code points: stored as UTF-8
    key(vk::Left, kShift);
    key('C', kCtrl);               // the euro sign to the clipboard
    key(vk::Tab);                  // the check box
    key(vk::Space);
    key(vk::Tab, kShift);          // back to the second field; on to the box and the buttons
    key(vk::Tab);
    key(vk::Tab);                  // Cancel
    key(vk::Tab);                  // OK
    key(vk::Tab);                  // round to the first field
    key(vk::Return);               // a field has the focus: the default button
    // Copied before RunForm, so the last check shows the form restored what it covered.
    Image before = platform.picture;
    int answer = dialogs.RunForm(form);
    EXPECT_EQ(answer, form.Find("Ok"));
    EXPECT_EQ(form.Item("Text1").Edit.Text(), "XA");
    EXPECT_EQ(form.Item("Text2").Edit.Text(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(platform.clipboard, "\xE2\x82\xAC");
    EXPECT_TRUE(form.Item("Quick").Checked);
    EXPECT_EQ(checks, std::vector<int>{form.Find("Quick")});
    EXPECT_EQ(platform.picture.px, before.px) << "what lay under the form comes back";
}

// The pasted line break is dropped, as in the TextEdit cases, leaving "newname".
TEST_F(FormWindow, EscapePressesCancelAndPasteTakesOneLine) {
    platform.clipboard = "new\nname";
    key('V', kCtrl);               // replaces the selected "Old"
    key(vk::Escape);
    EXPECT_EQ(dialogs.RunForm(form), form.Find("abb"));
    EXPECT_EQ(form.Item("Text1").Edit.Text(), "newname");
}

// At most one entry in checks: the box toggled once, and Cancel added no check.
TEST_F(FormWindow, PointerTicksTheBoxAndPressesButtons) {
    click(300, 950);   // the check box
    click(300, 1300);  // Cancel
    EXPECT_EQ(dialogs.RunForm(form), form.Find("abb"));
    EXPECT_TRUE(form.Item("Quick").Checked);
    EXPECT_EQ(checks.size(), 1u);
}

// From Text1, three Tabs pass Text2 and the box and reach Cancel, which Return presses instead of
// the default OK.
TEST_F(FormWindow, ReturnOnAFocusedButtonPressesThatButton) {
    key(vk::Tab);
    key(vk::Tab);
    key(vk::Tab);  // Cancel
    key(vk::Return);
    EXPECT_EQ(dialogs.RunForm(form), form.Find("abb"));
}

// A menu opened by a press: the release where it opened chooses nothing; one after a move does.
TEST_F(FormWindow, AMenuOpenedByAPressIgnoresThatPresssRelease) {
    auto pointer = [&](InputEvent::Kind kind, int x, int y) {
        InputEvent e{kind};
        e.button = kRightButton;
        e.x = x;
        e.y = y;
        platform.events.push_back(e);
    };
    // A release at the opening point counts as the end of the press that opened the menu, so only
    // Escape ends this menu, with -1.
    pointer(InputEvent::MouseUp, 400, 300);
    key(vk::Escape);
    EXPECT_EQ(dialogs.PopupMenu({"Import order", "Alphabetical"}, 400, 300), -1);
    // The same release is ignored again; after a move to 420,340 the next release chooses item 1.
    pointer(InputEvent::MouseUp, 400, 300);
    pointer(InputEvent::MouseMove, 420, 340);
    pointer(InputEvent::MouseUp, 420, 340);
    EXPECT_EQ(dialogs.PopupMenu({"Import order", "Alphabetical"}, 400, 300), 1);
}

// Each queued function answers one RunForm and is used up; each call, answered or not, adds the
// form's Name to FormsShown.
TEST(ScriptedForms, AnswerFromTheQueueAndRecordWhatWasShown) {
    ScriptedDialogs d;
    Form f;
    f.Name = "nbhelp";
    FormItem ok;
    ok.Kind = FormItemKind::Button;
    f.Items.push_back(ok);
    d.ScriptedForms.push_back([](Form&) { return 0; });
    EXPECT_EQ(d.RunForm(f), 0);
    // With the queue empty, the form's only button is not marked Cancel, so the answer is -1.
    EXPECT_EQ(d.RunForm(f), -1) << "no window, no cancel button";
    EXPECT_EQ(d.FormsShown, (std::vector<std::string>{"nbhelp", "nbhelp"}));
}

}  // namespace
}  // namespace nubo
