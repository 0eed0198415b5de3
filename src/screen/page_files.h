#pragma once
// Reading the page description files at start (Laden).
#include <string>
#include <string_view>

namespace nubo {

struct Program;

void Laden(Program& p);  // load: pkonst, seiten, k file, fonts, language-file texts

}  // namespace nubo
