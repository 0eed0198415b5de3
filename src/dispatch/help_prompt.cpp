// The help prompt "nbhelp": a question, the button that opens the manual in the desktop's browser,
// OK, and the quick-help switch, which the library file keeps across restarts.
#include "dispatch/help_prompt.h"

#include "engine/ui/form.h"
#include "platform/files.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/fades.h"

namespace nubo {

namespace {

// The switch's state becomes QuickHelp when it differs; either way the library file is rewritten
// at shutdown once the switch was touched.
void keepSwitch(Program& p, const Form& f) {
    bool ticked = f.Items[size_t(f.Find("Quick"))].Checked;
    if (ticked != p.library.QuickHelp) {
        p.library.QuickHelp = ticked;
        p.start.LibraryChanged = true;
    }
}

void openManual(Program& p) {
    std::string path = ManualPath(p);
    if (FileExists(path) && p.platform.OpenWithDesktop(path)) return;
    // No browser (or no manual): say where the file is, so it can be opened by hand.
    p.dialogs.MsgBox(p.Text(M_HELP_NO_BROWSER) + "\r\n" + path, p.Text(M_HELP_T), MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace

std::string ManualPath(const Program& p) { return ToNativePath(p.start.ProgramDir) + "manual/index.html"; }

void ShowHelpPrompt(Program& p) {
    BlendFertig(p);
    FadeIn(p, B_HELP);
    AllStop(p, StopKind::Normal);
    Form f;
    f.Name = "nbhelp";
    f.Caption = Latin1ToUtf8(p.Text(M_HELP_T));
    f.W = 4476;
    f.H = 1392;
    f.FontName = "MS Sans Serif";
    FormItem ok = MakeFormItem(FormItemKind::Button, "ok", 2520, 420, 1656, 372, p.Text(M_HELP_OK));
    ok.Default = true;
    FormItem quick = MakeFormItem(FormItemKind::CheckBox, "Quick", 360, 1080, 3852, 252, p.Text(M_HELP_QUICK));
    quick.Checked = p.library.QuickHelp;
    // OK comes first so that it has the focus, and Return closes, as the default button would.
    f.Items = {MakeFormItem(FormItemKind::Label, "Fragetext", 180, 0, 4032, 432, p.Text(M_HELP_TEXT)), ok,
               MakeFormItem(FormItemKind::Button, "winhelp", 360, 420, 1656, 372, p.Text(M_HELP_OPEN)), quick};
    f.OnCheck = [&p](Form& form, int) { keepSwitch(p, form); };
    int pressed = p.dialogs.RunForm(f);
    keepSwitch(p, f);  // OK, Escape and the manual's button all keep it
    if (pressed == f.Find("winhelp")) openManual(p);
    FadeOut(p, B_HELP);
    p.screen.SetState(B_HELP, 0);
}

}  // namespace nubo
