#pragma once
// The program's units, written once. A tick is 1/128 bar; the engine's timeline counts bytes of
// 44.1 kHz 16-bit stereo output, and a bar is a 4/4 bar at 140 beats per minute. Positions,
// tempos, gains and slider values round to the nearest integer, a half to the even neighbour.
#include <cmath>
#include <cstdint>

namespace nubo {

constexpr int kTicksPerBar = 128;
constexpr int kBytesPerBarInt = 302400;
constexpr int kBarCount = 999;
constexpr int kVisibleBars = 22;
constexpr int kLastFirstBar = kBarCount - kVisibleBars;  // the view's last page starts here
constexpr int kLastBar = kBarCount - 1;

inline int RoundHalfEven(double x) { return int(std::nearbyint(x)); }

}  // namespace nubo
