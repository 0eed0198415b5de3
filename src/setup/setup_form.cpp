/*
 * Runs the setup and uninstall dialogs. RunSetupForm loops until it ends. Each pass lists the
 * places again: the home folder plus writable removable mounts from /proc/self/mounts. It then
 * builds the form with the typed path and its free space, and acts on the pressed button. Drive
 * moves the path's last folder onto a chosen place, and the install buttons call Installiere,
 * writing the desktop entry when it succeeds. RunUninstallForm needs a confirmed press before
 * Uninstall runs and shows its report. Both return false when the user declines or the session
 * ends.
 */
#include "setup/setup_form.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/ui/dialogs.h"
#include "engine/ui/form.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/session_end.h"
#include "program/program.h"
#include "setup/installer.h"

namespace nubo {

namespace {

// A lone "/" is kept so the root stays a path; "/a//" becomes "/a".
std::string withoutSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The mount point of the file system that holds path (the longest mount point that is a prefix).
std::string placeOf(const std::string& path, const std::vector<SetupPlace>& places) {
    // Starts from the root, so a path under no listed place reports "/". The test with an added
    // "/" keeps "/media/usb2" from matching the place "/media/usb".
    std::string best = "/";
    for (const SetupPlace& pl : places)
        if ((path == pl.Path || path.rfind(pl.Path + "/", 0) == 0) && pl.Path.size() > best.size()) best = pl.Path;
    return best;
}

// Octal escapes of /proc/mounts ("\040" for a blank).
std::string unescapeMount(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs three characters after the backslash: "\040" gives a blank and skips the digits. A
        // short or non-octal escape is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 3; ++k) {
                char c = s[i + size_t(k)];
                if (c < '0' || c > '7') ok = false;
                v = v * 8 + (c - '0');
            }
            if (ok) {
                out += char(v);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A centred panel with one line of text, shown at once: the progress while samples are copied.
void showProgress(Program& p, const std::string& text) {
    Platform& pf = p.platform;
    Image& pic = pf.Picture();
    // Font height follows the picture: 1/60 of its height but at least 12, so a 1200-pixel-high
    // picture gives 20.
    FontSpec font{"Arial", std::max(12, pic.h / 60)};
    int h = 0;
    int w = pf.MeasureText(text, font, &h);
    // The box is the text plus 24 pixels on each side and 16 above and below, centred. The inner
    // fill leaves a two-pixel border in the first colour.
    Rect box{(pic.w - w) / 2 - 24, (pic.h - h) / 2 - 16, w + 48, h + 32};
    Fill(pic, box, 0xFF4A90D9u);
    Fill(pic, {box.x + 2, box.y + 2, box.w - 4, box.h - 4}, 0xFF23272Eu);
    pf.DrawText(pic, box.x + 24, box.y + 16, text, font, 0xFFE8EAEDu, &box);
    // Only the box is invalidated and presented at once, so the panel shows while Installiere is
    // still running its copy.
    pf.Invalidate(box);
    pf.Present();
}

// Strips only leading carriage returns and blanks, because the texts start with line breaks that
// the labels should not show.
std::string trimmedCr(std::string s) {
    while (!s.empty() && (s.front() == '\r' || s.front() == ' ')) s.erase(s.begin());
    return s;
}

}  // namespace

std::vector<SetupPlace> SetupPlaces() {
    // The home folder comes first when HOME is set. The seen test stops a mount equal to it from
    // being listed twice.
    std::vector<SetupPlace> places;
    const char* home = std::getenv("HOME");
    if (home && *home) places.push_back({withoutSlash(home), FreeMegabytes(home)});
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream in(line);
        std::string device, dir, type;
        in >> device >> dir >> type;
        dir = unescapeMount(dir);
        // Only mounts under /media/, /mnt/ or /run/media/ that come from a /dev/ device and are
        // writable by this user are offered.
        bool removable = dir.rfind("/media/", 0) == 0 || dir.rfind("/mnt/", 0) == 0 || dir.rfind("/run/media/", 0) == 0;
        if (!removable || device.rfind("/dev/", 0) != 0) continue;
        if (::access(dir.c_str(), W_OK) != 0) continue;
        bool seen = false;
        for (const SetupPlace& pl : places) seen = seen || pl.Path == dir;
        if (!seen) places.push_back({dir, FreeMegabytes(dir)});
    }
    return places;
}

// "\r\r" starts a second paragraph with the free megabytes and the place. The callers trim any
// leading breaks.
std::string SetupInfoText(const Program& p, int64_t freeMB, const std::string& place) {
    return p.Text(M_SPACE1) + " " + p.Text(M_SPACE6) + " " + p.Text(M_SPACE2) + " " + p.Text(M_SPACE7) + " " + p.Text(M_SPACE3) + "\r\r" +
           p.Text(M_SPACE4) + " " + std::to_string(freeMB) + p.Text(M_SPACE5) + place + " ";
}

// Keeps only the path's last folder name and puts it on the place. For example,
// "/home/u/.local/share/nubo" on "/media/usb" gives "/media/usb/nubo", and a bare "/" gets the
// name "nubo".
std::string PathOnPlace(const std::string& path, const std::string& place) {
    std::string p = withoutSlash(path);
    size_t slash = p.find_last_of('/');
    std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    if (last.empty()) last = "nubo";
    return withoutSlash(place) + "/" + last;
}

bool RunSetupForm(Program& p, const std::string& executable) {
    // The start is the recorded sample folder or the default, shown without its trailing slash.
    std::string path = withoutSlash(p.start.SampleDir.empty() ? DefaultSampleDir() : p.start.SampleDir);
    // Each pass builds the form anew so the free space and place match the current path. Drive, a
    // declined quit and a failed install all loop back here.
    while (true) {
        std::vector<SetupPlace> places = SetupPlaces();
        // Place and free space use the cleaned path, as the installation will, not the raw typed
        // text.
        std::string place = placeOf(CleanSamplePath(path), places);
        int64_t freeMB = FreeMegabytes(CleanSamplePath(path));

        Form f;
        f.Name = "nubosetup";
        f.Caption = p.Text(M_SETUP_FRAME);
        f.W = 7200;
        f.H = 3900;
        // Each item gets its caption after creation. The returned index is what RunForm's result
        // is compared with.
        auto add = [&f](FormItemKind kind, const char* name, int x, int y, int w, int h, const std::string& caption) {
            f.Items.push_back(MakeFormItem(kind, name, x, y, w, h, ""));
            f.Items.back().Caption = caption;  // UTF-8 already: it names folders
            return int(f.Items.size()) - 1;
        };
        add(FormItemKind::Label, "Label2", 240, 180, 6720, 1200, trimmedCr(SetupInfoText(p, freeMB, place)));
        add(FormItemKind::Label, "Label3", 240, 1500, 6720, 0, p.Text(M_SETUP_PATH));
        int field = add(FormItemKind::TextField, "Textt", 240, 1800, 5040, 360, "");
        f.Items[size_t(field)].Edit.SetText(path);
        int drive = add(FormItemKind::Button, "Drive", 5400, 1800, 1560, 360, p.Text(M_SETUP_PLACE));
        int voll = add(FormItemKind::Button, "voll", 240, 2700, 2160, 420, p.Text(M_SETUP_FULL));
        int mini = add(FormItemKind::Button, "mini", 2520, 2700, 2160, 420, p.Text(M_SETUP_MINI));
        int weiter = add(FormItemKind::Button, "weiter", 4800, 2700, 2160, 420, p.Text(M_SETUP_START));
        int ende = add(FormItemKind::Button, "Ende", 4800, 3300, 2160, 420, p.Text(M_SETUP_QUIT));
        for (int b : {voll, mini, weiter, ende}) f.Items[size_t(b)].Bold = true;
        // Full installation is the default button.
        f.Items[size_t(voll)].Default = true;

        int pressed = p.dialogs.RunForm(f);
        // The typed text is read back after every run, so it survives the next rebuild of the
        // form.
        path = f.Items[size_t(field)].Edit.Text();
        if (p.start.ShuttingDown || SessionEnding()) return false;  // the session ends: nobody to ask
        if (pressed == ende) return false;
        if (pressed < 0) {  // Escape or the window closed: ask first
            if (p.dialogs.MsgBox(p.Text(M_QUIT_QUESTION), p.Text(M_TITLE), MsgButtons::YesNo) == IdYes) return false;
            continue;
        }
        // The popup lists each place with its free megabytes. A cancelled or out-of-range choice
        // leaves the path as typed.
        if (pressed == drive) {
            std::vector<std::string> items;
            for (const SetupPlace& pl : places)
                items.push_back(pl.Path + "  (" + p.Text(M_SPACE4) + " " + std::to_string(pl.FreeMB) + " MB)");
            int chosen = p.dialogs.PopupMenu(items, p.platform.Picture().w / 2, p.platform.Picture().h / 2);
            if (chosen >= 0 && size_t(chosen) < places.size()) path = PathOnPlace(path, places[size_t(chosen)].Path);
            continue;
        }
        // Any pressed item other than voll or mini installs the Start type.
        InstallType type = pressed == voll ? InstallType::Full : pressed == mini ? InstallType::Minimal : InstallType::Start;
        InstallProgress progress;
        // Progress labels from the copy appear in the centred panel; DoEvents is left empty.
        progress.ShowLabel = [&p](const std::string& text) { showProgress(p, trimmedCr(text)); };
        std::string message;
        showProgress(p, p.Text(M_SETUP_FRAME));
        // Only a successful installation writes the desktop entry, and that step's failures are
        // silent.
        if (Installiere(p, type, path, message, progress)) {
            WriteDesktopEntry(p, executable);
            return true;
        }
        p.dialogs.MsgBox(message, p.Text(M_NO_SAMPLE_DIR_T), MsgButtons::Ok, MsgIcon::Warning);
        // After a failure the field shows the cleaned path, so the user sees what was refused.
        path = withoutSlash(CleanSamplePath(path));
    }
}

// Returns true only when the uninstall button was pressed and Uninstall ran.
bool RunUninstallForm(Program& p) {
    Form f;
    f.Name = "nubosetup";
    f.Caption = p.Text(M_UNINSTALLED_T);
    f.W = 6000;
    f.H = 2400;
    f.Items.push_back(MakeFormItem(FormItemKind::Label, "Label4", 240, 180, 5520, 1200, p.Text(M_UNINSTALL_TEXT) + "\r\r" + p.Text(M_UNINSTALL_TEXT2)));
    FormItem combo = MakeFormItem(FormItemKind::Label, "Combo", 240, 1380, 5520, 0, p.Text(M_UNINSTALL_ENTRY));
    combo.Bold = true;
    f.Items.push_back(combo);
    FormItem weiter = MakeFormItem(FormItemKind::Button, "weiter", 3240, 1800, 2520, 420, p.Text(M_UNINSTALL_NO));
    // The keep button carries Default and Cancel, so the removing button is never the default.
    weiter.Bold = weiter.Default = weiter.Cancel = true;
    f.Items.push_back(weiter);  // first in the Tab order: Return alone keeps Nubo
    FormItem mini = MakeFormItem(FormItemKind::Button, "mini", 240, 1800, 2520, 420, p.Text(M_UNINSTALL));
    mini.Bold = true;
    f.Items.push_back(mini);
    while (true) {
        // Any other result, such as the window closing, asks whether to quit; answering No shows
        // the form again.
        int pressed = p.dialogs.RunForm(f);
        if (pressed == f.Find("mini")) break;
        // A shutdown during the form counts as keeping the installation.
        if (pressed == f.Find("weiter") || p.start.ShuttingDown) return false;
        if (p.dialogs.MsgBox(p.Text(M_QUIT_QUESTION), p.Text(M_TITLE), MsgButtons::YesNo) == IdYes) return false;
    }
    UninstallReport report = Uninstall(p);
    // The report omits the list of removed paths and names only the kept folders and the samples
    // file.
    p.dialogs.MsgBox(UninstallReportText(p, report, false), p.Text(M_UNINSTALLED_T), MsgButtons::Ok, MsgIcon::Warning);
    return true;
}

}  // namespace nubo
