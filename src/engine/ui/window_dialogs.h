#pragma once
// Message boxes, menus, file dialogs and forms drawn into the window's picture, answered with the
// pointer or the keyboard.
#include "engine/ui/dialogs.h"
#include "platform/platform.h"

namespace nubo {

class WindowDialogs : public Dialogs {
public:
    explicit WindowDialogs(Platform& platform) : platform_(platform) {}

protected:
    int ShowMsgBox(const std::string& text, const std::string& title, MsgButtons buttons,
                   MsgIcon icon) override;
    std::string ShowFileDialog(FileDialogKind kind) override;  // file_dialog.cpp
    MenuPath ShowPopupMenu(const std::vector<MenuItem>& tree, int x, int y) override;  // menu_window.cpp
    int ShowForm(Form& form) override;  // form_window.cpp

private:
    Platform& platform_;
    std::map<int, std::string> lastFolder_;  // per dialog kind, for the run
};

// Holds the window's overlay off while a modal dialog is up, so nothing drawn over the main
// screen (play cursor, dragged blocks, balloon) can hide it.
class OverlayHold {
public:
    explicit OverlayHold(Platform& platform) : platform_(platform) { platform_.HoldOverlay(true); }
    ~OverlayHold() { platform_.HoldOverlay(false); }
    OverlayHold(const OverlayHold&) = delete;
    OverlayHold& operator=(const OverlayHold&) = delete;

private:
    Platform& platform_;
};

// Breaks text into lines no wider than maxWidth (CR LF and LF break too).
std::vector<std::string> WrapText(Platform& platform, const std::string& text, const FontSpec& font,
                                  int maxWidth);

}  // namespace nubo
