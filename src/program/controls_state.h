#pragma once
// The control class: sliders, LED matrix, keyboard, sample editor.
#include <array>

#include "engine/ui/grafik_fx.h"
#include "platform/image.h"

namespace nubo {

// One key of the effects studio's keyboard, in window pixels. A white key has two parts (its top
// beside the black keys and its full-width bottom); a black key only the first (the second is -1).
struct TastaturStruct {
    bool Aktiv = false;  // the active key: the last one pressed or dragged over
    int Abschnitt1_X = 0, Abschnitt1_Y = 0, Abschnitt1_Breite = 0, Abschnitt1_Hoehe = 0;
    int Abschnitt2_Hoehe = -1, Abschnitt2_X = -1, Abschnitt2_Y = -1, Abschnitt2_Breite = -1;
    int DeltaCutX = 0, DeltaCutY = 0;            // the keyboard's top-left corner
    int CutPosXAktive = 0, CutPosYAktive = 0;    // source of the active look of the whole keyboard
    int CutPosXPassive = 0, CutPosYPassive = 0;  // and of the passive look
};
constexpr int kKeyCount = 26;

struct Controls {
    Grafik_FX Fx;
    std::array<int, kSliderSlots> SliderObjects{};  // handle -> object number
    bool SlidersCreated = false;
    PictureRecord SliderPicture;  // the shared picture of quick sliders ("nubo22")
    // The placed sample the sample editor is armed for or edits (a click chose it).
    int EditorTrack = -1, EditorIndex = -1;
    bool EditorUndoSaved = false;  // this volume drag saved the undo file already
    std::array<TastaturStruct, kKeyCount> Tasten{};
    bool KeyboardReady = false;   // laid out on the shown effects scene
    int KeyboardSlot = 0;         // picture slot holding the keyboard's looks
};

}  // namespace nubo
