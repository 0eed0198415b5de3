#pragma once
// Our dialog library: message boxes and, later, the file dialogs, all drawn in the window.
// Tests answer message boxes from a queue and read back what was shown.
#include <deque>
#include <string>
#include <vector>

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

class Dialogs {
public:
    virtual ~Dialogs() = default;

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
};

// Answers every box from the queue only (the first button when the queue is empty).
class ScriptedDialogs : public Dialogs {
protected:
    int ShowMsgBox(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override;
};

}  // namespace nubo
