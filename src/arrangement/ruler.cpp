// The bar ruler over the tracks: bar numbers with the red bar and the loop range, presses in it,
// and loop ranges drawn with a rubber band.
#include <algorithm>
#include <cmath>
#include <string>

#include "arrangement/tracks.h"
#include "arrangement/view.h"
#include "program/program.h"
#include "screen/cursors.h"
#include "screen/fades.h"
#include "screen/scenes.h"
#include "screen/status_text.h"

namespace nubo {

void UpdateRuler(Program& p) {
    Arrangement& a = p.arrangement;
    Transport& t = p.transport;
    // The first visible bar is clamped to 0..kLastFirstBar; only the upper clamp realigns
    // OriginTick to it.
    if (a.FirstVisibleBar < 0) a.FirstVisibleBar = 0;
    if (a.FirstVisibleBar > kLastFirstBar) {
        a.FirstVisibleBar = kLastFirstBar;
        a.View.OriginTick = BarTick(a.FirstVisibleBar);
    }
    // RedBarColumn is 0-based while DrawRulerColumn counts columns from 1, hence the + 1; the old
    // red column is drawn plain first.
    if (a.RedBarColumn < kVisibleBars) DrawRulerColumn(p, a.RedBarColumn + 1, true);
    // A RedBar of 1600 or more means no red bar is drawn.
    if (t.RedBar < 1600) {
        t.RedBar = std::clamp(t.RedBar, 0, kLastBar);
        int c = t.RedBar - a.FirstVisibleBar;
        if (c >= 0 && c < kVisibleBars) {
            DrawRulerColumn(p, c + 1, false);
            a.RedBarColumn = c;
        }
    }
    // Every column is then redrawn, red only where it shows the red bar.
    for (int c = 1; c <= kVisibleBars; ++c) DrawRulerColumn(p, c, t.RedBar - a.FirstVisibleBar != c - 1);
}

void DrawRulerColumn(Program& p, int column, bool plain) {
    const Arrangement& a = p.arrangement;
    const Transport& t = p.transport;
    // The numbers belong to the ruler: a studio drawn over it keeps its header clean.
    bool rulerShown = (p.screen.Objects[S_RULER].Scenes & p.screen.SceneMask) != 0;
    if (IsSceneVisible(p, kSceneMatrix) || !rulerShown || column < 1 || column > kVisibleBars) return;
    // Column 1 shows FirstVisibleBar + 1, so labels are one above the 0-based bar values such as
    // RedBar; numbers below 100 get a trailing space.
    int bar = a.FirstVisibleBar + column;
    std::string label = std::to_string(bar);
    if (bar < 100) label += ' ';
    const char* colour = "weiss";
    // The red bar's colour wins over the loop colour; a loop needs both ends above 0.
    if (!plain) colour = "rot";
    else if (t.LoopFirstBar > 0 && t.LoopLastBar > 0 && t.LoopFirstBar <= bar && bar <= t.LoopLastBar)
        colour = "gr\xc3\xbcn";
    DrawRulerText(p, column, label, colour);
}

int TaktKlick(Program& p, int, int, int x, int y) {
    Arrangement& a = p.arrangement;
    const ScreenObject& ruler = p.screen.Objects[S_RULER];
    if (!(ruler.Scenes & p.screen.SceneMask)) return 0;
    const auto& c = ruler.Coords;
    const int ppb = p.screen.PixelsPerBar;
    for (int col = 1; col <= kVisibleBars; ++col) {
        int left = c[0] + (col - 1) * ppb;
        // A column's hit area spans ppb - 2 pixels, leaving a 2-pixel gap between columns, and
        // runs Coords[9] pixels down from Coords[1].
        if (x < left || x >= left + ppb - 2 || y < c[1] || y > c[1] + c[9]) continue;
        // A press in a column clears the loop range and remembers the column for RulerDoubleClick;
        // the result is 1 only while playing.
        p.transport.LoopFirstBar = p.transport.LoopLastBar = 0;
        UpdateRuler(p);
        a.RulerColumn = col;
        return p.transport.Playing ? 1 : 0;
    }
    return 0;
}

bool RulerArrowOrColumnPressed(Program& p) { return p.arrangement.RulerColumn > 0; }

int RulerDoubleClick(Program& p) {
    Arrangement& a = p.arrangement;
    int col = a.RulerColumn;
    if (col < 1) return -1;
    int before = a.FirstVisibleBar;
    // Example: FirstVisibleBar 10, column 3: the view starts at bar 12 and the red bar becomes 12;
    // the old first bar is returned for RulerDoubleClickShown.
    a.FirstVisibleBar = std::min(a.FirstVisibleBar + col - 1, kLastFirstBar);
    // The double-clicked bar becomes the red bar and the left edge moves to it.
    p.transport.RedBar = std::clamp(before + col - 1, 0, kLastBar);
    a.RulerColumn = 0;
    SetHScroll(p);
    return before;
}

void RulerDoubleClickShown(Program& p, int firstBarBefore) {
    UpdateRuler(p);
    if (p.arrangement.FirstVisibleBar != firstBarBefore) ZSpuren(p);
}

void SelTa(Program& p, int, int x, int, int width, int) {
    Arrangement& a = p.arrangement;
    Transport& t = p.transport;
    const double ppb = a.View.PixelsPerBar;
    const int left = a.View.RulerX;
    // Band pixels become bars by rounding to the nearest bar boundary: with ppb 40, RulerX 0,
    // FirstVisibleBar 0, x 30 and width 100 the loop runs from bar 1 to 3.
    t.LoopLastBar = a.FirstVisibleBar + int(std::floor((0.5 + x + width - left + ppb / 2) / ppb));
    t.LoopFirstBar = a.FirstVisibleBar + int(std::floor(0.5 + (x - left + ppb / 2) / ppb));
    // A loop starting at or before 0 starts at bar 1; an empty or reversed range clears the loop.
    if (t.LoopLastBar > 0 && t.LoopFirstBar <= 0) t.LoopFirstBar = 1;
    if (t.LoopFirstBar >= t.LoopLastBar) t.LoopFirstBar = t.LoopLastBar = 0;
    UpdateRuler(p);
    ClearAllSelection(p);
    MarkAllTracksDirty(p);
    ZSpuren(p);
}

}  // namespace nubo
