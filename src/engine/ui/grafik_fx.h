#pragma once
// The control class's sliders: up to 65 faders drawn from a background strip and a knob,
// driven by the pointer. Fixed sliders ("Regler") are drawn in place; quick sliders ("QRegler")
// pop up under the pointer while pressed.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/image.h"

namespace nubo {

constexpr int kSliderSlots = 65;

struct ReglerStruct {
    bool RExists = false;
    const Image* RHintergrundHDC = nullptr;  // picture holding the background strip
    int RHintergrundXPos = 0, RHintergrundYPos = 0, RHintergrundBreite = 0, RHintergrundHoehe = 0;
    const Image* RKopfHDC = nullptr;         // picture holding the knob
    int RKopfXPos = 0, RKopfYPos = 0, RKopfBreite = 0, RKopfHoehe = 0;
    Image* ZielHDC = nullptr;                // where the slider is composed (the window's picture)
    int ZielXPos = 0, ZielYPos = 0, ZielBreite = 0, ZielHoehe = 0;  // window pixels
    int XClickPos = 0, YClickPos = 0, ClickPosBreite = 0, ClickPosHoehe = 0;
    bool FixFlag = true;                     // fixed slider; false: quick slider
    int ReglerDX = 0, ReglerDY = 0;          // the knob's moving range; decides the orientation
    int RAktWert = 0;                        // stored value 0..32767 (32767 at the top / left end)
    bool RActive = false;
    double WertProPixel = 1;
    int MouseDownX = 0, MouseDownY = 0;
    int RStartWert = 0;
    Image* AusgabeHDC = nullptr;             // the window's picture
    int RAddWert = 5000;                     // step of a press beside the knob
    bool Vertikal = true;
};

// The pop-up of a quick slider, drawn over the picture.
struct SliderPopup {
    bool Shown = false;
    int X = 0, Y = 0;
    Image Picture;
};

class Grafik_FX {
public:
    int ReglerInit(const ReglerStruct& s);  // handle 0-64, or -1 when all slots are taken
    int ReglerSetWert(int handle, int value);  // -1 done, 0 bad handle
    int ReglerGetWert(int handle) const;       // the working value, -1 bad handle
    void ReglerSetAdder(int handle, int wert);
    int ReglerClose(int handle);               // the handle, or -1; nothing is erased
    int MouseDown(int button, int shift, int x, int y);
    int MouseMove(int button, int shift, int x, int y);
    int MouseUp(int button, int shift, int x, int y);

    const ReglerStruct& Slot(int handle) const { return slots_[size_t(handle)]; }
    // Called with every rectangle the class drew into the window's picture.
    std::function<void(const Rect&)> Invalidate;
    int QAbstand = 0;      // the quick slider's margin
    SliderPopup Popup;     // the quick slider's pop-up

private:
    void draw(int handle);
    void openQuick(int handle, int x, int y);
    void redrawQuick(int handle);
    int knobX(const ReglerStruct& r) const;
    int knobY(const ReglerStruct& r) const;

    std::array<ReglerStruct, kSliderSlots> slots_{};
};

}  // namespace nubo
