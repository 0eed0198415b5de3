#pragma once
// The program's units, written once. A tick is 1/128 bar; the engine's timeline counts bytes of
// 44.1 kHz 16-bit stereo output, and a bar is a 4/4 bar at 140 beats per minute. Positions,
// tempos, gains and slider values round to the nearest integer, a half to the even neighbour.
#include <cmath>
#include <cstdint>

#include "engine/audio/pitch.h"  // PitchFromTempo, TempoFromPitch: the engine decodes what we encode

namespace nubo {

constexpr int kTicksPerBar = 128;
constexpr int kBytesPerBarInt = 302400;
constexpr int kBarCount = 999;
constexpr int kVisibleBars = 22;
constexpr int kLastFirstBar = kBarCount - kVisibleBars;  // the view's last page starts here
constexpr int kLastBar = kBarCount - 1;
// Page Up and Page Down move the view by a page less three bars, so the old page's end stays in sight.
constexpr int kPageStep = kVisibleBars - 3;
// The engine's bytes in 10 ms (176.4 a ms): the unit the play cursor and the logo's length count in.
constexpr int kBytesPer10Ms = 1764;
// A bar's width on screen in pixels per tick.
constexpr int BarTick(int bar) { return bar * kTicksPerBar; }  // the first tick of a bar
// The bar start nearest to a tick (a half bar rounds up).
inline int SnapToBar(int tick) { return int(std::floor((tick + kTicksPerBar / 2) / double(kTicksPerBar))) * kTicksPerBar; }
constexpr double PixelsPerTick(int pixelsPerBar) { return pixelsPerBar / double(kTicksPerBar); }

inline int RoundHalfEven(double x) { return int(std::nearbyint(x)); }

}  // namespace nubo
