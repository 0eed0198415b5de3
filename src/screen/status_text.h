#pragma once
// Status texts written into their fields.
#include <string>
#include <string_view>

namespace nubo {

struct Program;
void Textanzeige(Program& p, std::string_view field, const std::string& text);  // a status text

}  // namespace nubo
