#pragma once
// A yes/no question in the desktop's own message box, for runs that open no program window
// (the uninstaller started from the desktop menu).
#include <string>

namespace nubo {

// 1 yes, 0 no, -1 when no message box can be shown (no display).
int AskYesNoNatively(const std::string& title, const std::string& text, const std::string& yes,
                     const std::string& no);

}  // namespace nubo
