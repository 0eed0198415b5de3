#pragma once
// Our dialog library: message boxes, pop-up menus, the file dialogs and modal forms, all drawn in
// the window. Tests answer them from queues and read back what was shown.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/form.h"
#include "engine/ui/menu.h"

namespace nubo {

enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MsgIcon { None, Warning, Information };
enum MsgAnswer { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

struct ShownBox {
    std::string title, text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int answer = 0;
};

enum class FileDialogKind { LoadMix = 1, SaveMix = 2, ExportWave = 3, ImportWave = 4 };

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The file dialogs. Each is modal; DLG_GetResult then gives the chosen path (several imported
    // files as: folder, then each name introduced by a double quote), empty when cancelled.
    void DoMixLoadDlg() { result_ = RunFileDialog(FileDialogKind::LoadMix); }
    void DoMixSaveDlg() { result_ = RunFileDialog(FileDialogKind::SaveMix); }
    void DoWaveExportDlg() { result_ = RunFileDialog(FileDialogKind::ExportWave); }
    void DoWaveImportDlg(int locate) {
        locate_ = locate != 0;
        result_ = RunFileDialog(FileDialogKind::ImportWave);
    }
    const std::string& DLG_GetResult() const { return result_; }
    void SetMixSongName(const std::string& s) { song_ = s; }
    void SetMixComposerName(const std::string& s) { composer_ = s; }
    const std::string& GetMixSongName() const { return song_; }
    const std::string& GetMixComposerName() const { return composer_; }
    int GetSavePlusSave() const { return savePlus_ ? 1 : 0; }
    void SetWaveExportSize(int megabytes) { exportSize_ = megabytes; }
    void DLG_SetKey(const std::string& key, const std::string& text) { keys_[key] = text; }
    // Closes an open dialog when the pointer is pressed in the main window: ours are modal and
    // in the window, so there is never one open behind it.
    void DLG_CloseExternal() {}
    // The pre-listen routine: called with a wave file's path when one is selected.
    void UI_CallBack(std::function<void(const std::string&)> routine) { preListen_ = std::move(routine); }

    // A pop-up menu at a picture point; returns the chosen item's index, or -1. The item
    // `checked` (if any) carries a check mark.
    int PopupMenu(const std::vector<std::string>& items, int x, int y, int checked = -1) {
        MenuPath path = PopupMenuTree(FlatMenu(items, checked), x, y);
        return path.Chosen() ? path.Indexes.front() : -1;
    }
    // A menu with submenus, greyed items and check marks; the path chosen, empty for none.
    MenuPath PopupMenuTree(const std::vector<MenuItem>& tree, int x, int y) {
        ShownMenu shown{{}, -1, tree};
        for (size_t i = 0; i < tree.size(); ++i) {
            shown.items.push_back(tree[i].Caption);
            if (tree[i].Checked && shown.checked < 0) shown.checked = int(i);
        }
        MenusShown.push_back(std::move(shown));
        if (!ScriptedMenu.empty()) {
            MenuPath a = ScriptedMenu.front();
            ScriptedMenu.pop_front();
            return a;
        }
        return ShowPopupMenu(tree, x, y);
    }
    std::deque<MenuPath> ScriptedMenu;  // test answers: an index, or a path into submenus
    struct ShownMenu {
        std::vector<std::string> items;  // the top level's captions
        int checked = -1;                // its first checked item
        std::vector<MenuItem> tree;
    };
    std::vector<ShownMenu> MenusShown;

    // A modal form; returns the index of the button that closed it, or -1 (Escape or the window
    // closed, in a form without a cancel button).
    int RunForm(Form& form) {
        FormsShown.push_back(form.Name);
        if (!ScriptedForms.empty()) {
            auto answer = std::move(ScriptedForms.front());
            ScriptedForms.pop_front();
            return answer(form);
        }
        return ShowForm(form);
    }
    // Test hook: each entry fills in a form as a user would and returns the button pressed.
    std::deque<std::function<int(Form&)>> ScriptedForms;
    std::vector<std::string> FormsShown;

    std::string StartFolder;  // where the next file dialog opens (the old "current folder")
    std::string StartName;    // the file name the next save or export dialog proposes

    // Test hook for file dialogs: results taken in order (each a path, or "" for cancel).
    struct FileAnswer {
        std::string path;
        std::string song, composer;
        bool plus = false;
    };
    std::deque<FileAnswer> ScriptedFiles;
    std::vector<FileDialogKind> FileDialogsShown;

    // Modal box; returns IdOk, IdCancel, IdYes or IdNo. Return answers the first button
    // (Yes or OK), Escape answers No or Cancel (OK in an OK-only box).
    int MsgBox(const std::string& text, const std::string& title, MsgButtons buttons = MsgButtons::Ok,
               MsgIcon icon = MsgIcon::None);

    // Test hook: answers taken in order before any box is drawn; every box is recorded.
    std::deque<int> ScriptedAnswers;
    std::vector<ShownBox> Shown;

protected:
    virtual int ShowMsgBox(const std::string& text, const std::string& title, MsgButtons buttons,
                           MsgIcon icon) = 0;
    virtual std::string ShowFileDialog(FileDialogKind kind) = 0;
    virtual MenuPath ShowPopupMenu(const std::vector<MenuItem>& tree, int x, int y) = 0;
    // Without a window a form is cancelled.
    virtual int ShowForm(Form& form) { return form.CancelButton(); }
    std::string KeyText(const std::string& key, const std::string& fallback) const {
        auto it = keys_.find(key);
        return it == keys_.end() || it->second.empty() ? fallback : it->second;
    }

    std::string result_, song_, composer_;
    bool savePlus_ = false;
    bool locate_ = false;
    int exportSize_ = 0;
    std::map<std::string, std::string> keys_;
    std::function<void(const std::string&)> preListen_;

private:
    std::string RunFileDialog(FileDialogKind kind);
};

// Answers every box from the queue only (the first button when the queue is empty) and every
// file dialog with cancel.
class ScriptedDialogs : public Dialogs {
protected:
    int ShowMsgBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override;
    std::string ShowFileDialog(FileDialogKind) override { return ""; }
    MenuPath ShowPopupMenu(const std::vector<MenuItem>&, int, int) override { return {}; }
};

}  // namespace nubo
