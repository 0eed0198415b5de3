#pragma once
// Scenes: which scenes the screen shows, and the drawing primitives. Activating a scene is the
// dispatcher's (dispatch/scene_activation.h).
#include <string>
#include <string_view>

#include "platform/image.h"

namespace nubo {

struct Program;
struct Image;

void AktiviereElemente(Program& p, int sceneBits);  // draw the lit buttons of these scenes

void SPlus(Program& p, int bit);
void SMinus(Program& p, int bit);
bool IsSceneVisible(const Program& p, int bit);

// Drawing primitives in layout coordinates (the origin is added).
const Image* SlotPicture(const Program& p, int slot);  // LoadedPictures[slot]'s pixels, or null
void Male(Program& p, int x, int y, int w, int h, const Image* picture, int xs, int ys);  // copy and repaint
void BitB(Program& p, int x, int y, int w, int h, const Image* picture, int xs, int ys);  // copy only
void InvalMale(Program& p, int x, int y, int w, int h);  // repaint a layout rectangle
void Invalidate(Program& p, int x, int y, int w, int h);  // repaint a window rectangle
void G_AInit(Program& p, const std::string& pfad);       // load the base scene's looks into slot 0
// A base scene's picture, read and decoded at its first use and kept with the last two scenes':
// switching back finds its pictures ready. A picture that cannot be read gives Handle -1 and is
// tried again.
PictureRecord KeptPicture(Program& p, const std::string& path);
void WiederherstelleFeld(Program& p, int fnum);          // fade an object back to its passive look

}  // namespace nubo
