#pragma once
// Playback arithmetic: 64-bit fixed-point numbers with four decimal places, so the half byte of
// an odd tick (2362.5 bytes) survives; conversions to whole numbers round half to even.
#include <cstdint>

#include "program/units.h"

namespace nubo::fixed {

constexpr int64_t kOne = 10000;             // 1.0
constexpr int64_t kBytesPerBar = kBytesPerBarInt;
constexpr int64_t kBytesPerTickFix = 23625000;  // 2362.5 bytes

constexpr int64_t FromInt(int64_t v) { return v * kOne; }

// a * num / den rounded to the nearest fixed step, a half to the even neighbour.
inline int64_t MulDiv(int64_t a, int64_t num, int64_t den) {
    __int128 n = __int128(a) * num;
    __int128 q = n / den, r = n % den;
    if (r < 0) {
        r = -r;
        if (2 * r > den || (2 * r == den && (q & 1))) --q;
    } else if (2 * r > den || (2 * r == den && (q & 1))) {
        ++q;
    }
    return int64_t(q);
}

// Whole number nearest to a fixed value, a half to the even neighbour.
inline int64_t Round(int64_t fix) { return MulDiv(fix, 1, kOne); }

constexpr int64_t TicksToBytes(int64_t ticks) { return ticks * kBytesPerTickFix; }    // int ticks -> fixed bytes
inline int64_t FixTicksToBytes(int64_t ticksFix) { return MulDiv(ticksFix, 23625, 10); }  // fixed -> fixed

}  // namespace nubo::fixed
