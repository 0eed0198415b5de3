/*
 * Picks one of five fixed layouts from the screen size, a colour class and the picture folders
 * that exist. ChooseLayout first lowers a candidate width until the screen and a picture set fit
 * it. It then picks the largest row the candidate and the screen allow, and then the picture set
 * letter. ApplyLayout feeds it p.start's screen and a check for "grafik<letter>" folders, and
 * copies the result back into p.start.
 */
#include "startup/layout.h"

#include <cmath>

#include "platform/files.h"
#include "program/program.h"

namespace nubo {

namespace {

// One layout: its pixel size, its scale and divisor, and the letters of its palette and colour
// picture sets.
struct LayoutRow {
    int width, height, scale, divisor;
    char palette, colour;  // picture set letters
};

// Largest first; rank = 4 - index.
constexpr LayoutRow kLayouts[] = {
    {1280, 960, 40, 20, 'j', 'i'}, {1152, 864, 36, 22, 'h', 'g'}, {1024, 768, 32, 25, 'f', 'e'},
    {800, 600, 25, 32, 'd', 'c'},  {640, 480, 20, 40, 'b', 'a'},
};

}  // namespace


LayoutChoice ChooseLayout(int screenW, int screenH, int colourClass, const std::function<bool(char)>& setExists) {
    // 1. Lower a candidate width until the screen and a picture set fit it.
    int candidate = 1280;
    // A row is only looked at when the candidate equals its width, so each failing row lowers the
    // candidate one step. A row fails when the screen is more than 30 pixels narrower or 20 pixels
    // lower than it. It also fails when neither its palette set nor, with colourClass above 299,
    // its colour set exists. If every row fails, the candidate ends at 0.
    for (size_t i = 0; i < 5; ++i) {
        const LayoutRow& row = kLayouts[i];
        if (candidate != row.width) continue;
        int next = i + 1 < 5 ? kLayouts[i + 1].width : 0;
        if (screenW < row.width - 30 || screenH < row.height - 20) {
            candidate = next;
            continue;
        }
        bool stays = setExists(row.palette) || (setExists(row.colour) && colourClass > 299);
        if (!stays) candidate = next;
    }

    // 2. The largest layout within the candidate that the screen holds.
    size_t pick;
    // Example: a 1024x768 screen lowers the candidate to 1024, and since 1024 >= 1001 and 768 >=
    // 741, row 2 is chosen. Without sets 'a' and 'b', smaller screens still get 800x600.
    if (candidate >= 1280 && screenW >= 1241 && screenH >= 941) pick = 0;
    else if (candidate >= 1152 && screenW >= 1133 && screenH >= 841) pick = 1;
    else if (candidate >= 1024 && screenW >= 1001 && screenH >= 741) pick = 2;
    else if (candidate > 799 && screenW > 750 && screenH > 580) pick = 3;
    else if (!setExists('a') && !setExists('b')) pick = 3;
    else pick = 4;

    // 3. The picture set.
    const LayoutRow& row = kLayouts[pick];
    char set;
    // With colourClass up to 300, the palette set wins if it exists. Otherwise the colour set is
    // used if present, and failing both the palette letter is kept anyway.
    if (colourClass < 301 && setExists(row.palette)) set = row.palette;
    else if (setExists(row.colour)) set = row.colour;
    else set = row.palette;

    LayoutChoice c;
    c.Width = row.width;
    c.Height = row.height;
    c.Scale = row.scale;
    c.Divisor = row.divisor;
    c.Rank = int(4 - pick);
    c.SetLetter = char(set - 'a' + 'A');
    // The layout is centred unless it comes within 14 pixels of the screen edge. 1280 on a 1366
    // screen gives origin 43, while on a 1290 screen (1294 >= 1290) it gives 0.
    c.OriginX = row.width + 14 >= screenW ? 0 : RoundHalfEven((screenW - row.width) / 2.0);
    c.OriginY = row.height + 14 >= screenH ? 0 : RoundHalfEven((screenH - row.height) / 2.0);
    return c;
}

void ApplyLayout(Program& p) {
    Startup& s = p.start;
    LayoutChoice c = ChooseLayout(s.ScreenWidthPx, s.ScreenHeightPx, s.ColourClass, [&](char letter) {
        return DirExists(s.ProgramDir + "grafik" + letter);
    });
    s.LayoutWidth = c.Width;
    s.LayoutHeight = c.Height;
    s.LayoutScale = c.Scale;
    s.LayoutDivisor = c.Divisor;
    // Two entries per rank: with rank 4 and LargeFonts 1 the index is 9.
    s.LayoutIndex = 2 * c.Rank + s.LargeFonts;
    s.PictureSetLetter = std::string(1, c.SetLetter);
    // The upper-case set letter is lowered again for the folder name: 'J' gives "grafikj/".
    s.PictureDir = s.ProgramDir + "grafik" + char(c.SetLetter - 'A' + 'a') + "/";
    s.OriginX = c.OriginX;
    s.OriginY = c.OriginY;
}

}  // namespace nubo
