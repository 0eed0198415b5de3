#pragma once
// The choice of one of the five layouts (640x480 .. 1280x960) and its picture set.
#include <functional>
#include <string>

namespace nubo {

struct Program;

struct LayoutChoice {
    int Width = 640, Height = 480, Scale = 20, Divisor = 40, Rank = 0;  // rank 0 = 640 .. 4 = 1280
    char SetLetter = 'A';  // picture set "A".."J"
    int OriginX = 0, OriginY = 0;
};

// setExists('a'..'j') tells whether the picture folder "grafik<letter>" is present.
LayoutChoice ChooseLayout(int screenW, int screenH, int colourClass,
                          const std::function<bool(char)>& setExists);

// Chooses the layout for p.start's screen and fills the layout values and PictureDir.
void ApplyLayout(Program& p);


}  // namespace nubo
