#pragma once
// Transport state: playing, recording, red bar, loop range.
namespace nubo {

struct Transport {
    bool Playing = false;
    bool Recording = false;
    bool RecordMode = false;
    bool LoopOn = false;
    int RedBar = 0;     // the bar playback starts from (0-based)
    int CursorBar = 0;  // the bar under the play cursor
    int VolBar[3] = {-1, -1, -1};  // meter handles of objects 288, 699, 371
};

}  // namespace nubo
