#pragma once
// The help prompt: opens the manual and carries the quick-help switch.
#include <string>

namespace nubo {

struct Program;

void ShowHelpPrompt(Program& p);          // the help button and F1
std::string ManualPath(const Program& p);  // the installed HTML manual

}  // namespace nubo
