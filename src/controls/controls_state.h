#pragma once
// The control class: sliders, LED matrix, keyboard, sample editor.
#include <array>

#include "controls/grafik_fx.h"
#include "engine/audio/audio_engine.h"

namespace nubo {

struct Controls {
    Grafik_FX Fx;
    std::array<int, kSliderSlots> SliderObjects{};  // handle -> object number
    bool SlidersCreated = false;
    PictureRecord SliderPicture;  // the shared picture of quick sliders ("nubo22")
};

}  // namespace nubo
