#pragma once
// Transport state: playing, recording, red bar, loop range.
namespace nubo {

struct Transport {
    bool Playing = false;
    bool Recording = false;
    int VolBar[3] = {-1, -1, -1};  // meter handles of objects 288, 699, 371
};

}  // namespace nubo
