/*
 * Keeps the scene visibility mask, draws pictures into the window picture at layout coordinates by
 * adding the layout origin, and holds a short most-recently-used list of base-scene picture
 * records. BitB copies the pixels and InvalMale or Invalidate marks the area for repaint, and Male
 * does both. KeptPicture decides which loaded pictures stay open.
 */
#include "screen/scenes.h"

#include "platform/image.h"
#include "program/program.h"
#include "screen/fades.h"

namespace nubo {

void SPlus(Program& p, int bit) { p.screen.SceneMask = uint16_t(p.screen.SceneMask | bit); }
void SMinus(Program& p, int bit) { p.screen.SceneMask = uint16_t(p.screen.SceneMask & ~bit); }
bool IsSceneVisible(const Program& p, int bit) { return (p.screen.SceneMask & bit) != 0; }

const Image* SlotPicture(const Program& p, int slot) {
    // Only slots 0 and 1 exist. Any other slot gives null, which BitB turns into no drawing.
    if (slot < 0 || slot > 1) return nullptr;
    return p.pictures.PictureOf(p.screen.LoadedPictures[size_t(slot)].Handle);
}

void BitB(Program& p, int x, int y, int w, int h, const Image* picture, int xs, int ys) {
    if (!picture) return;  // a missing picture draws nothing
    // Only the destination gets the origin; xs and ys are positions in the source picture.
    Blit(p.platform.Picture(), x + p.start.OriginX, y + p.start.OriginY, w, h, *picture, xs, ys);
}

void Male(Program& p, int x, int y, int w, int h, const Image* picture, int xs, int ys) {
    BitB(p, x, y, w, h, picture, xs, ys);
    InvalMale(p, x, y, w, h);
}

void InvalMale(Program& p, int x, int y, int w, int h) {
    Invalidate(p, x + p.start.OriginX, y + p.start.OriginY, w, h);
}

void Invalidate(Program& p, int x, int y, int w, int h) { p.platform.Invalidate({x, y, w, h}); }

void G_AInit(Program& p, const std::string& pfad) { p.screen.LoadedPictures[0] = KeptPicture(p, pfad); }

PictureRecord KeptPicture(Program& p, const std::string& path) {
    std::vector<PictureRecord>& kept = p.screen.ScenePicturesKept;  // the least recently used first
    // A hit moves the record to the end, which marks it as the most recently used.
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->FileName != path) continue;
        PictureRecord rec = *it;
        kept.erase(it);
        kept.push_back(rec);
        return rec;
    }
    // Two base scenes' pictures stay, the main screen's and the studio's last open: the way there
    // and back is instant, and a third scene reuses the memory of the one it replaces.
    constexpr size_t kKept = 4;
    // Once four records are kept, the oldest is closed before the new load, even if that load then
    // fails.
    if (kept.size() >= kKept) {
        p.pictures.AClose(kept.front().Handle);
        kept.erase(kept.begin());
    }
    PictureRecord rec;
    rec.FileName = path;
    // A failed load is not stored, so the next call for the same path tries again.
    if (!p.pictures.ALoad(rec)) {
        rec.Handle = -1;
        return rec;
    }
    kept.push_back(rec);
    return rec;
}

void WiederherstelleFeld(Program& p, int fnum) {
    if (fnum > 0) FadeOut(p, fnum);
}

void AktiviereElemente(Program& p, int sceneBits) {
    Screen& s = p.screen;
    for (int n = 1; n <= s.HighestObject && n < kObjectCount; ++n) {
        const ScreenObject& o = s.Objects[size_t(n)];
        // Only objects that belong to one of the given scenes, have State 1 and are of a button
        // kind are drawn lit.
        if (!(o.Scenes & sceneBits) || o.State != 1) continue;
        if (o.Kind == kRollOverButton || o.Kind == kOnOffRollOverButton || o.Kind == kOnOffButton ||
            o.Kind == kRadioButton || o.Kind == kButton)
            ShowActive(p, n);
    }
}

}  // namespace nubo
