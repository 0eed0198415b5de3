#pragma once
// Where the effects studio's 26 keys lie at a layout scale, relative to the keyboard's top-left
// corner. The program cuts each key's looks from the picture set at these places, and the picture
// set's generator draws the keys there: both read this one layout, so a lit key covers its key.
namespace nubo {

struct KeyParts {
    int x1, y1, w1, h1;  // the whole black key, or the upper part of a white key
    int x2, y2, w2, h2;  // the lower, full-width part of a white key; all -1 for a black key
};

bool IsBlackKey(int key);
// Key 0..25 at scale faktor (40 at the 1280 layout): sizes scale by faktor / 40, each rounded to
// the nearest pixel, a half to the even one.
KeyParts KeyboardKeyParts(int key, int faktor);

}  // namespace nubo
