#pragma once
// The control class: sliders, LED matrix, keyboard, sample editor.
#include <array>

#include "engine/ui/grafik_fx.h"
#include "platform/image.h"

namespace nubo {

struct Controls {
    Grafik_FX Fx;
    std::array<int, kSliderSlots> SliderObjects{};  // handle -> object number
    bool SlidersCreated = false;
    PictureRecord SliderPicture;  // the shared picture of quick sliders ("nubo22")
    // The placed sample the sample editor is armed for or edits (a click chose it).
    int EditorTrack = -1, EditorIndex = -1;
    bool EditorUndoSaved = false;  // this volume drag saved the undo file already
};

}  // namespace nubo
