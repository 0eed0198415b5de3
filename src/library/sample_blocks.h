#pragma once
// A sample's block as the graphics library draws it (its group's texture, its width, its two
// names): for the arrangement's tracks and the browser's pages alike.
#include "platform/platform.h"

namespace nubo {

struct Program;
struct Image;

// The font of the blocks' name lines at the layout (font table row 3), made smaller where two
// lines would not fit the track; *lineHeight gets the height of one line.
FontSpec BlockFont(Program& p, int* lineHeight);

void SampleToHdc(Program& p, int sample, bool selected);  // one block into the block surface (cached)
// The block of a sample as a picture of the given width; the texture repeats past the surface.
void BlockPicture(Program& p, int sample, bool selected, int width, Image& out);

}  // namespace nubo
