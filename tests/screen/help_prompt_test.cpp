// The help prompt: the quick-help switch, the manual, and the two ways to open it.
#include <gtest/gtest.h>

#include <filesystem>

#include "dispatch/commands.h"
#include "dispatch/help_prompt.h"
#include "dispatch/input.h"
#include "library/library_file.h"
#include "platform/vkeys.h"
#include "program/objects.h"
#include "support/fakes.h"

namespace nubo {
namespace {

// The final state depends only on the number of clicks being odd or even. Any click, even one that
// is undone, marks the library changed, and only zero clicks leaves it unchanged.
TEST(HelpPrompt, TheSwitchKeepsItsLastStateAndATouchMarksTheLibraryChanged) {
    struct Case {
        bool before;
        int clicks;       // times the switch is clicked
        bool escape;      // closed with Escape instead of OK
        bool after, changed;
    };
    const Case cases[] = {
        {false, 2, false, false, true},  // ticked and unticked: as it was, but the library is rewritten
        {false, 1, true, true, true},    // Escape keeps the ticked state like OK
        {true, 1, false, false, true},
        {true, 0, false, true, false},
    };
    for (const Case& c : cases) {
        test::TestProgram t;
        Program& p = *t;
        p.library.QuickHelp = c.before;
        // Starts as the opposite of the shown state, so the check below also fails if the form
        // script never runs.
        bool shownTicked = !c.before;
        t.dialogs.ScriptedForms.push_back([&](Form& f) {
            shownTicked = f.Item("Quick").Checked;
            for (int k = 0; k < c.clicks; ++k) f.Toggle(f.Find("Quick"));
            return c.escape ? -1 : f.Find("ok");
        });
        ShowHelpPrompt(p);
        EXPECT_EQ(shownTicked, c.before);
        EXPECT_EQ(p.library.QuickHelp, c.after) << c.before << c.clicks;
        EXPECT_EQ(p.start.LibraryChanged, c.changed) << c.before << c.clicks;
        EXPECT_TRUE(t.platform.opened.empty());

        // The restarted program starts with the opposite value, so a match proves that the switch
        // was read back from the library text.
        test::TestProgram restarted;  // the library file carries the switch
        restarted->library.QuickHelp = !c.after;
        ReadLibraryText(*restarted, LibraryFileText(p));
        EXPECT_EQ(restarted->library.QuickHelp, c.after);
    }
}

// In both cases the manual path is handed to the platform once. When the open fails, one dialog
// whose text contains the path is shown.
TEST(HelpPrompt, TheManualOpensInTheBrowserOrThePromptSaysWhereItIs) {
    for (bool browser : {true, false}) {
        test::TestProgram t;
        Program& p = *t;
        p.start.ProgramDir = t.dir;
        std::filesystem::create_directories(t.dir + "manual");
        test::WriteFile(t.dir + "manual/index.html", "<html></html>");
        t.platform.openSucceeds = browser;
        t.dialogs.ScriptedForms.push_back([](Form& f) { return f.Find("winhelp"); });
        ShowHelpPrompt(p);
        ASSERT_EQ(t.platform.opened.size(), 1u);
        EXPECT_EQ(t.platform.opened[0], t.dir + "manual/index.html");
        ASSERT_EQ(t.dialogs.Shown.size(), browser ? 0u : 1u);
        if (!browser) {
            EXPECT_NE(t.dialogs.Shown[0].text.find(t.dir + "manual/index.html"), std::string::npos);
        }
    }
}

// The button and F1 both show the "nbhelp" form, and the button's state is back to 0 afterwards.
TEST(HelpPrompt, OpensFromTheHelpButtonAndF1) {
    test::TestProgram t;
    Program& p = *t;
    p.start.ActivationComplete = true;
    OKlick(p, B_HELP, kLeftButton, 0, 0, 0);
    InputEvent e{InputEvent::KeyDown};
    e.key = vk::F1;
    DispatchEvent(p, e);
    EXPECT_EQ(t.dialogs.FormsShown, (std::vector<std::string>{"nbhelp", "nbhelp"}));
    EXPECT_EQ(p.screen.State(B_HELP), 0);
}

}  // namespace
}  // namespace nubo
