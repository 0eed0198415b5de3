/*
 * Sends each message box and file dialog to a queued test answer when one waits, otherwise to the
 * virtual Show call a derived class draws; either way the box or dialog kind is recorded for tests
 * to read back.
 */
#include "engine/ui/dialogs.h"

namespace nubo {

int Dialogs::MsgBox(const std::string& text, const std::string& title, MsgButtons buttons, MsgIcon icon) {
    int answer;
    if (!ScriptedAnswers.empty()) {
        answer = ScriptedAnswers.front();
        ScriptedAnswers.pop_front();
    } else {
        answer = ShowMsgBox(text, title, buttons, icon);
    }
    Shown.push_back({title, text, buttons, icon, answer});
    return answer;
}

std::string Dialogs::RunFileDialog(FileDialogKind kind) {
    FileDialogsShown.push_back(kind);
    if (!ScriptedFiles.empty()) {
        FileAnswer a = ScriptedFiles.front();
        ScriptedFiles.pop_front();
        // A scripted save brings song, composer and the wave-files box as a drawn save does; a
        // cancelled one keeps them.
        if (kind == FileDialogKind::SaveMix && !a.path.empty()) {
            song_ = a.song;
            composer_ = a.composer;
            savePlus_ = a.plus;
        }
        return a.path;
    }
    return ShowFileDialog(kind);
}

int ScriptedDialogs::ShowMsgBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) {
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? IdYes : IdOk;
}

}  // namespace nubo
