// The effects studio's 26-key keyboard: laid out from the layout scale, drawn from the scene
// picture's passive and active looks, exactly one key active.
#include "controls/keyboard_layout.h"
#include "controls/sliders.h"
#include "program/objects.h"
#include "program/program.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

// Both edges count as inside. A negative width never matches, so a key without a lower part gets
// no hit there.
bool inside(int x, int y, int rx, int ry, int rw, int rh) {
    return rw >= 0 && x >= rx && x <= rx + rw && y >= ry && y <= ry + rh;  // edges included
}

}  // namespace

// The key's look is copied from the keyboard picture at the passive or active cut origin plus the
// key's offset from the keyboard's left edge (Abschnitt1_X - DeltaCutX). A lower part's source
// lies one upper-part height further down.
void TastaturDraw(Program& p, int handle, bool aktiv) {
    // Handles outside 0..kKeyCount-1 are ignored.
    if (handle < 0 || handle >= kKeyCount) return;
    const TastaturStruct& k = p.controls.Tasten[size_t(handle)];
    const Image* pic = SlotPicture(p, p.controls.KeyboardSlot);
    int bx = aktiv ? k.CutPosXAktive : k.CutPosXPassive, by = aktiv ? k.CutPosYAktive : k.CutPosYPassive;
    const int ox = p.start.OriginX, oy = p.start.OriginY;
    BitB(p, k.Abschnitt1_X - ox, k.Abschnitt1_Y - oy, k.Abschnitt1_Breite, k.Abschnitt1_Hoehe, pic,
         bx + k.Abschnitt1_X - k.DeltaCutX, by);
    if (k.Abschnitt2_X >= 0) {
        BitB(p, k.Abschnitt2_X - ox, k.Abschnitt2_Y - oy, k.Abschnitt2_Breite, k.Abschnitt2_Hoehe, pic,
             bx + k.Abschnitt2_X - k.DeltaCutX, by + k.Abschnitt1_Hoehe);
        // For a key with a lower part, one rectangle is invalidated: from the lower part's x, as
        // wide as both parts together and as tall as both heights.
        p.platform.Invalidate({k.Abschnitt2_X, k.Abschnitt1_Y, k.Abschnitt1_Breite + k.Abschnitt2_Breite,
                               k.Abschnitt1_Hoehe + k.Abschnitt2_Hoehe});
    } else {
        p.platform.Invalidate({k.Abschnitt1_X, k.Abschnitt1_Y, k.Abschnitt1_Breite, k.Abschnitt1_Hoehe});
    }
}

void TastaturInit(Program& p, int zielX, int zielY, int passivX, int passivY, int aktivX, int aktivY, int faktor,
                  int slot, int aktiveTaste) {
    for (int i = 0; i < kKeyCount; ++i) {
        TastaturStruct& k = p.controls.Tasten[size_t(i)];
        // Each key is reset first, so a key's Aktiv flag and any lower part from an earlier layout
        // are dropped.
        k = TastaturStruct{};
        const KeyParts part = KeyboardKeyParts(i, faktor);
        k.Abschnitt1_X = zielX + part.x1;
        k.Abschnitt1_Y = zielY + part.y1;
        k.Abschnitt1_Breite = part.w1;
        k.Abschnitt1_Hoehe = part.h1;
        if (!IsBlackKey(i)) {
            k.Abschnitt2_X = zielX + part.x2;
            k.Abschnitt2_Y = zielY + part.y2;
            k.Abschnitt2_Breite = part.w2;
            k.Abschnitt2_Hoehe = part.h2;
        }
        // With DeltaCutX at the keyboard's left edge, the source x in TastaturDraw becomes the
        // key's offset inside the keyboard.
        k.DeltaCutX = zielX;
        k.DeltaCutY = zielY;
        k.CutPosXAktive = aktivX;
        k.CutPosYAktive = aktivY;
        k.CutPosXPassive = passivX;
        k.CutPosYPassive = passivY;
    }
    p.controls.KeyboardSlot = slot;
    p.controls.KeyboardReady = true;
    // An out-of-range aktiveTaste leaves every key unlit. All keys are then drawn in their looks.
    if (aktiveTaste >= 0 && aktiveTaste < kKeyCount) p.controls.Tasten[size_t(aktiveTaste)].Aktiv = true;
    for (int i = 0; i < kKeyCount; ++i) TastaturDraw(p, i, p.controls.Tasten[size_t(i)].Aktiv);
}

void SetupKeyboard(Program& p) {
    const ScreenObject& o = p.screen.Objects[K_KEYS];
    // Page files without the keyboard get none: nothing is drawn and no press lands on it.
    p.controls.KeyboardReady = false;
    // The keyboard is set up only when K_KEYS belongs to the effect scene, with key 12 lit.
    if (!(o.Scenes & kSceneEffect)) return;
    const auto& c = o.Coords;
    TastaturInit(p, c[0] + p.start.OriginX, c[1] + p.start.OriginY, c[2], c[3], c[4], c[5], p.start.LayoutScale,
                 o.PictureSlot, 12);
}

// Keys are tested in index order and the first hit wins. A miss returns -1 and changes nothing; a
// hit turns off every other lit key and lights the hit one, so one key stays active.
int TastaturMouseDown(Program& p, int, int, int x, int y) {
    if (!p.controls.KeyboardReady) return -1;
    auto& keys = p.controls.Tasten;
    int hit = -1;
    for (int i = 0; i < kKeyCount && hit < 0; ++i) {
        const TastaturStruct& k = keys[size_t(i)];
        if (inside(x, y, k.Abschnitt1_X, k.Abschnitt1_Y, k.Abschnitt1_Breite, k.Abschnitt1_Hoehe) ||
            inside(x, y, k.Abschnitt2_X, k.Abschnitt2_Y, k.Abschnitt2_Breite, k.Abschnitt2_Hoehe))
            hit = i;
    }
    if (hit < 0) return -1;
    for (int i = 0; i < kKeyCount; ++i)
        if (i != hit && keys[size_t(i)].Aktiv) {
            keys[size_t(i)].Aktiv = false;
            TastaturDraw(p, i, false);
        }
    TastaturDraw(p, hit, true);
    keys[size_t(hit)].Aktiv = true;
    return hit;
}

int TastaturMouseMove(Program& p, int button, int shift, int x, int y) {
    // A drag with button 1 acts as a press, so sliding across the keys moves the lit key along.
    return button == 1 ? TastaturMouseDown(p, button, shift, x, y) : -1;
}

int TastaturGetWert(Program& p) {
    // Returns the lowest active key, or -1 when none is lit.
    for (int i = 0; i < kKeyCount; ++i)
        if (p.controls.Tasten[size_t(i)].Aktiv) return i;
    return -1;
}

void TastaturSetWert(Program& p, int handle, bool wert) {
    // Only the flag changes; nothing is redrawn until TastaturDraw is called.
    if (handle >= 0 && handle < kKeyCount) p.controls.Tasten[size_t(handle)].Aktiv = wert;
}

}  // namespace nubo
