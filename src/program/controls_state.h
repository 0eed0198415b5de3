#pragma once
// The control class: sliders, LED matrix, keyboard, sample editor.
#include <array>
#include <cstdint>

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

// One LED of the hyper generator's step matrix, in window pixels. Looks: 0 out, 1 lit, 2 alternate.
struct MatrixStruct {
    int AktuellerWert = 0;
    int CutSlot = -1;                            // picture slot holding the looks (the scene's)
    int XAusschnitt = 0, YAusschnitt = 0;        // source of the lit look
    int ZeichnenBreite = 0, ZeichnenHoehe = 0;   // size drawn
    int KlickBreite = 0, KlickHoehe = 0, KlickX = 0, KlickY = 0;  // the press rectangle
    int XAusschnitt2 = 0, YAusschnitt2 = 0;      // source of the alternate look
    int DeltaX = 0, DeltaY = 0;                  // added to every source position
    int SourceX = 0, SourceY = 0;                // source of the unlit look
    int YPos = 0, XPos = 0;                      // row 0-17, column 0-15
    int DrawX = 0, DrawY = 0;
    int KlickOffsetX = 0, KlickOffsetY = 0;      // margins widening the press rectangle on each side
};
constexpr int kMatrixRows = 18, kMatrixColumns = 16;
constexpr int kMatrixLeds = kMatrixRows * kMatrixColumns;  // LED number = column + 16 x row
constexpr int kMatrixTable = 323;  // the entries past the matrix are never set up
// A pattern as the matrix exchanges it: one word per row, bit k = column k, column 15 in the sign bit.
using MatrixWords = std::array<int16_t, kMatrixRows>;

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
    std::array<MatrixStruct, kMatrixTable> Leds{};
    int MatrixPaint = 1;          // the look a drag paints: that of its press
    bool MatrixReady = false;     // laid out on the shown hyper-generator scene
};

}  // namespace nubo
