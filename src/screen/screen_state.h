#pragma once
// The screen: object table, scenes, pictures, fades.
#include <array>

#include "screen/screen_object.h"

namespace nubo {

struct Screen {
    std::array<ScreenObject, kObjectCount> Objects{};
    int HighestObject = 0;

    void SetState(int obj, int state) {
        if (obj >= 0 && obj < kObjectCount) Objects[size_t(obj)].State = state;
    }
};

}  // namespace nubo
