#pragma once
// Scenes: which objects and pictures the screen shows, and the drawing primitives.
#include <string>
#include <string_view>

namespace nubo {

struct Program;
struct Image;

void SzeneAktivieren(Program& p, std::string_view befehl, int neuerZustand);  // activate a scene
void AktiviereElemente(Program& p, int sceneBits);  // draw the lit buttons of these scenes
void AktiviereGruppe(Program& p, int onr, bool umschalt, std::string_view mode);  // choose a sound group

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
void WiederherstelleFeld(Program& p, int fnum);          // fade an object back to its passive look

}  // namespace nubo
