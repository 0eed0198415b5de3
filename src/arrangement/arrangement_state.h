#pragma once
// The arrangement: 17 tracks of placed samples, editing state, view.
namespace nubo {

struct Arrangement {
    // View state (the screen's keys page through it).
    int FirstVisibleBar = 0;  // 0-based bar at the view's left edge
    int VisibleBars = 22;
    int BarCount = 999;
    int RedBarColumn = 0;     // RedBar - FirstVisibleBar as last highlighted
};

}  // namespace nubo
