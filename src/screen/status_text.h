#pragma once
// Status texts written over their fields, bar numbers and the information picture.
#include <cstdint>
#include <string>
#include <string_view>

namespace nubo {

struct Program;

// Writes a status text into the field named ziel ("Mix", "MixPos", "EffektSample", "HyperSample",
// "TimeStretchOrginal", "TimeStretchZiel"); other names draw nothing.
void Textanzeige(Program& p, std::string_view ziel, const std::string& text, int num = 0);
// A bar number in column c (1..kVisibleBars) of the ruler, in the colour named ("rot", "grün", "weiss").
void DrawRulerText(Program& p, int column, const std::string& label, std::string_view colour);
uint32_t ColourByName(std::string_view name);
// The shortening rule: characters go before a trailing "..." until the text fits (4 or fewer stay).
std::string ShortenToFit(Program& p, std::string text, int width, int fontRow);

void ShowInfoPicture(Program& p);  // the information picture with text 193 (B_INFO); end a drag first
void HideInfoPicture(Program& p);

}  // namespace nubo
