// Renaming a sample's two name lines and deleting samples from the library with their placed
// copies and, for files the program made itself, their wave files.
#include "library/sample_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/ui/form.h"
#include "library/archives.h"
#include "library/browser.h"
#include "library/sorting.h"
#include "platform/files.h"
#include "program/program.h"
#include "screen/cursors.h"

namespace nubo {

namespace {

// StoredNameLine counts this many characters, not bytes: a two-byte UTF-8 letter such as "é"
// counts once.
constexpr size_t kNameChars = 250;
// Folder names of the program's own results. IsStudioResultPath looks for them anywhere in a path;
// deletableResultFile accepts them only as the file's own parent folder.
const char* const kResultFolders[] = {"recsav", "effecsav", "hypersav", "mixwaves", "timesav"};

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    // Only spaces are cut. When no other character is found, the line is empty or all spaces and
    // the result is an empty string.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Only a file lying directly in one of the result folders is the program's own to delete: a
// FilePath from a damaged or edited library file cannot reach anything else.
bool deletableResultFile(const std::string& filePath) {
    // For "x/RecSav/a.wav" the parent folder lowers to "recsav" and matches; for
    // "x/recsav/sub/a.wav" it is "sub", and the file is kept.
    std::filesystem::path native(ToNativePath(filePath));
    std::string folder = lower(native.parent_path().filename().string());
    for (const char* f : kResultFolders)
        if (folder == f) return native.has_filename();
    return false;
}

// Empties slot n. Source 0 makes the slot free again for RegisterUserSample, and SoundGroup 0
// keeps it out of every group list on the next RebuildImportOrder.
void clearSlot(Program& p, int n) {
    SampleTable& t = p.library.Samples;
    size_t i = size_t(n);
    CloseSampleFile(p, n);
    t.PixelWidth[i] = 0;
    t.Bars[i] = 0;
    t.FilePath[i].clear();
    t.Source[i] = 0;
    t.Name[i].clear();
    t.Name2[i].clear();
    t.SortKey[i] = 0;
    t.SoundGroup[i] = 0;
    p.start.LibraryChanged = true;
}

// A file that cannot be deleted is left; the slot is cleared all the same.
void deleteFile(const std::string& filePath) {
    if (deletableResultFile(filePath)) RemoveFile(ToNativePath(filePath));
}

// Only samples in InGruppe's groups 1 and 2 may be deleted; both delete paths skip any other
// sample.
bool deletable(const Program& p, int n) { return InGruppe(p, n, 1) || InGruppe(p, n, 2); }

}  // namespace

bool IsStudioResultPath(const std::string& filePath) {
    // A case-insensitive substring test: "D:/Mix/EFFECSAV/x.wav" lowers to a path containing
    // "effecsav".
    std::string l = lower(filePath);
    return std::any_of(std::begin(kResultFolders), std::end(kResultFolders),
                       [&](const char* f) { return l.find(f) != std::string::npos; });
}

std::string StoredNameLine(const std::string& typed) {
    std::string cut;
    size_t chars = 0;
    // Each pass takes a lead byte plus the continuation bytes (10xxxxxx) that follow it, so the
    // cut at 250 characters never splits a character.
    for (size_t i = 0; i < typed.size() && chars < kNameChars; ++chars) {
        size_t n = 1;
        while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80) ++n;
        cut.append(typed, i, n);
        i += n;
    }
    // Trimmed before the conversion and again after the quotes are removed, since removing them
    // can expose spaces: ` "a" ` becomes ` a ` and then "a".
    std::string stored = Utf8ToLatin1(trim(cut));
    stored.erase(std::remove(stored.begin(), stored.end(), '"'), stored.end());
    return trim(stored);
}

bool msgname(Program& p) {
    BrowserState& b = p.library.Browser;
    const int n = b.CurrentSample;
    // Slot 0, or a number past the table, means no sample is current: no dialog is shown and the
    // result is false.
    if (n <= 0 || n >= kSampleSlots) return false;
    SampleTable& t = p.library.Samples;
    Form f;
    f.Name = "Msg";
    f.W = 4104;
    f.H = 2700;
    f.FontName = "Arial";
    FormItem title = MakeFormItem(FormItemKind::Label, "Label1", 2052, 72, 0, 0, p.Text(M_NAME_TITLE));
    title.Centred = title.Bold = true;
    FormItem path = MakeFormItem(FormItemKind::Label, "Label4", 2004, 396, 0, 0, lower(t.FilePath[size_t(n)]));
    path.Centred = path.Small = true;
    FormItem text1 = MakeFormItem(FormItemKind::TextField, "Text1", 360, 972, 3396, 336, "");
    FormItem text2 = MakeFormItem(FormItemKind::TextField, "Text2", 360, 1620, 3396, 336, "");
    text1.Bold = text2.Bold = true;
    text1.Edit.MaxChars = text2.Edit.MaxChars = 1000;
    // The stored Latin-1 names are shown as UTF-8; StoredNameLine converts them back on Ok.
    text1.Edit.SetText(Latin1ToUtf8(trim(t.Name[size_t(n)])));
    text2.Edit.SetText(Latin1ToUtf8(trim(t.Name2[size_t(n)])));
    FormItem ok = MakeFormItem(FormItemKind::Button, "Ok", 2376, 2196, 1368, 372, p.Text(M_OK));
    FormItem cancel = MakeFormItem(FormItemKind::Button, "abb", 372, 2196, 1368, 372, p.Text(M_CANCEL));
    ok.Bold = cancel.Bold = ok.Default = cancel.Cancel = true;
    f.Items = {title, path, MakeFormItem(FormItemKind::Label, "Label3", 360, 720, 0, 0, p.Text(M_NAME_LINE1)), text1,
               MakeFormItem(FormItemKind::Label, "Label2", 360, 1380, 0, 0, p.Text(M_NAME_LINE2)), text2, ok, cancel};
    ClearMarks(p);
    SButt(p, p.library.BrowserGroup);
    // RunForm returns the index of the item that closed the form; only the Ok button stores both
    // lines, and Cancel keeps the old names.
    if (p.dialogs.RunForm(f) == f.Find("Ok")) {
        t.Name[size_t(n)] = StoredNameLine(f.Item("Text1").Edit.Text());
        t.Name2[size_t(n)] = StoredNameLine(f.Item("Text2").Edit.Text());
    }
    // The following steps run on Cancel too: the current sample and its pre-listen cut are
    // dropped, the browser is redrawn, and true is returned either way.
    p.start.LibraryChanged = true;
    b.CurrentSample = 0;
    b.PreListenCutStart = b.PreListenCutEnd = 0;
    p.library.BrowserSample = 0;
    SButt(p, p.library.BrowserGroup);
    return true;
}

std::vector<int> imloe(Program& p) {
    WaitCursor(p);
    BrowserState& b = p.library.Browser;
    SampleTable& t = p.library.Samples;
    std::vector<int> gone;
    bool deleted = false;
    // When the page has marks, only the marked samples are deleted; CurrentSample is used only
    // when nothing is marked.
    const bool marked = BrowserHasMarks(p);
    if (marked) {
        if (p.dialogs.MsgBox(p.Text(M_DELETE_SELECTED), p.Text(M_DELETE_SELECTED_T), MsgButtons::YesNo, MsgIcon::Warning) == IdYes) {
            for (int k = 0; k < b.ButtonCount; ++k) {
                const BrowserButton& button = b.PageButtons[size_t(k)];
                int n = button.Sample;
                if (!button.Marked || n <= 0 || n >= kSampleSlots || !deletable(p, n)) continue;
                // Copied before clearSlot empties the path.
                std::string file = t.FilePath[size_t(n)];
                // The file is deleted only for a group-1 sample under a result folder, and
                // deleteFile checks its parent folder once more.
                bool withFile = InGruppe(p, n, 1) && IsStudioResultPath(file);
                clearSlot(p, n);
                if (withFile) deleteFile(file);
                gone.push_back(n);
                deleted = true;
            }
            // The import and display orders are rebuilt once after the whole batch, not once per
            // sample.
            if (deleted) {
                RebuildImportOrder(p);
                sorting(p, true);
            }
        }
    } else {
        const int n = b.CurrentSample;
        if (n > 0 && n < kSampleSlots && deletable(p, n)) {
            const std::string file = t.FilePath[size_t(n)];
            const std::string label = t.Name[size_t(n)] + " - " + t.Name2[size_t(n)];
            const bool user = InGruppe(p, n, 1);
            bool ask = true, withFile = false;
            std::string text, title;
            // A studio result's file is deleted along with its slot.
            if (IsStudioResultPath(file)) {
                ask = user;  // a studio result in the special range is not the user's to delete here
                withFile = true;
                text = p.Text(M_DELETE_STUDIO) + " " + label + " (" + file + ") " + p.Text(M_DELETE_STUDIO2);
                title = p.Text(M_DELETE_STUDIO_T);
            } else if (!user) {
                text = p.Text(M_DELETE_RESULT) + " " + label + " " + p.Text(M_DELETE_RESULT2);
                title = p.Text(M_DELETE_RESULT_T);
            } else {
                text = p.Text(M_DELETE_IMPORT) + " " + label + " (" + file + ") " + p.Text(M_DELETE_IMPORT2);
                title = p.Text(M_DELETE_IMPORT_T);
            }
            if (ask && p.dialogs.MsgBox(text, title, MsgButtons::YesNo, MsgIcon::Warning) == IdYes) {
                ClearMarks(p);
                // clearSlot runs before RebuildImportOrder so the emptied slot, now in SoundGroup
                // 0, drops out of the lists that sorting then resorts.
                clearSlot(p, n);
                RebuildImportOrder(p);
                sorting(p, true);
                gone.push_back(n);
                if (withFile) deleteFile(file);
                b.CurrentSample = 0;
                deleted = true;
            }
        }
    }
    // After a single deletion ShowCurrentMarked keeps its value; after a marked batch, or when
    // nothing was deleted, it is reset.
    if (marked || !deleted) b.ShowCurrentMarked = false;
    ClearMarks(p);
    SButt(p, p.library.BrowserGroup);
    DefaultCursor(p);
    return gone;
}

}  // namespace nubo
