/*
 * Each key's rectangle is computed from the keys before it. Its x is the summed widths of the
 * earlier wide, narrow and black keys at scale faktor / 40. A black key gets a single rectangle; a
 * white key gets an upper part and a lower part placed by its white-key index.
 */
#include "controls/keyboard_layout.h"

#include <cmath>
#include <initializer_list>

namespace nubo {

namespace {

bool isNarrow(int k) { return k == 5 || k == 10 || k == 12 || k == 17 || k == 22; }

int roundEven(double x) { return int(std::nearbyint(x)); }  // the default rounding mode: half to even

}  // namespace

bool IsBlackKey(int k) {
    for (int b : {1, 4, 6, 9, 11, 13, 16, 18, 21, 23})
        if (k == b) return true;
    return false;
}

KeyParts KeyboardKeyParts(int key, int faktor) {
    const double s = faktor / 40.0;
    int wide = 0, narrow = 0, black = 0, whites = 0;
    for (int k = 0; k < key; ++k) {
        if (IsBlackKey(k)) ++black;
        else ++whites, ++(isNarrow(k) ? narrow : wide);
    }
    // For example, key 2 at faktor 40 follows one wide white key and one black key, so x = 46 + 28
    // = 74.
    KeyParts part{roundEven(46 * s * wide + 32 * s * narrow + 28 * s * black), 0, 0, 0, -1, -1, -1, -1};
    if (IsBlackKey(key)) {
        // At faktor 40 the width is (1120 - 16) / 40 = 27.6, rounded to 28.
        part.w1 = roundEven(faktor == 40 ? (28.0 * 40 - 16) / 40 : (28.0 * faktor - 1) / 40);
        part.h1 = roundEven(faktor == 40 ? (117.0 * 40 - 22) / 40 : (117.0 * faktor - 5) / 40);
        return part;
    }
    // The lower parts stand side by side, (60 x faktor - 1) / 40 apart.
    const double lower = (60.0 * faktor - 1) / 40;
    part.w1 = roundEven((isNarrow(key) ? 32 : 46) * s);
    part.h1 = roundEven(117 * s);
    // The lower part sits at the count of earlier white keys times the spacing, relative to the
    // upper part's own origin.
    part.x2 = roundEven(whites * lower);
    part.y2 = roundEven(117 * s);
    part.w2 = roundEven(lower);
    part.h2 = roundEven(75 * s);
    return part;
}

}  // namespace nubo
