#pragma once
// The control class's sliders: up to 65 faders drawn from a background strip and a knob,
// driven by the pointer. Fixed sliders ("Regler") are drawn in place; quick sliders ("QRegler")
// pop up under the pointer while pressed.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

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

// The sample editor: one placed sample's cuts and volume, edited with three handles drawn over its
// block (never into the picture). Offsets are ticks (1/128 bar); cuts move on the sixteenth grid
// and keep at least 9 pixels of the block between them.
enum SEHandle { kSENone = 0, kSEVolume = 1, kSECutStart = 2, kSECutEnd = 3 };
constexpr int kSEMaxWidth = 14001;  // blocks this wide or wider are edited without a drawing

struct SampleStruct {
    Image* ZielHDC = nullptr;        // the window's picture
    int Volume = 16384;              // 0..32767: the placed sample's Volume + 16384
    int PixelProTakt = 50;           // pixels per bar
    int BilschirmBreite = 0;         // layout width
    Image* SampleHDC = nullptr;      // the graphics library's block surface (kept, not drawn from)
    int ZielX = 0, ZielY = 0;        // window position of the block when opened (its cut start)
    int SampleBreite = 0;            // uncut width in pixels; 0: closed
    int SampleHoehe = 0;
    int EndOffset = 0, StartOffset = 0;
    int AnfOffset = 0;               // cut start when opened
    int AnfEndOffset = 0;            // cut end when opened: the block the picture still shows
    int VolumeClickX = 0, VolumeClickY = 0, VolumeClickBreite = 12, VolumeClickHoehe = 12;
    double VolumeProPixel = 0;
    int Clicked = kSENone;
    int ClickedX = 0, ClickedY = 0;
    int LeftMarkClickX = 0, LeftMarkClickY = 0, RightMarkClickX = 0, RightMarkClickY = 0;
    int MarkClickBreite = 9, MarkClickHoehe = 7;
    int MouseDelta = 0;
    bool Aktive = false;
    Rect Clip;                       // the arrangement area: nothing is drawn outside it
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

    // The sample editor.
    void SEEditInit(Image* sampleHDC, int zielX, int zielY, int sampleBreite, int sampleHoehe, int pixelProTakt,
                    int anfangsOffset, int endOffset, int volume, int bilschirmBreite, Image* zielHDC,
                    const Rect& clip);
    void SEDraw(int iEnde);  // 0 or 2 draw (2 also makes the volume quick slider), 1 erase
    int SEMouseDown(int button, int shift, int x, int y);   // the SEHandle pressed
    bool SEMouseMove(int button, int shift, int x, int y);  // true when a cut changed
    int SEMouseUp(int button, int shift, int x, int y);     // -1 while open, else 0
    int SEGetLinks() const { return SE.StartOffset; }
    int SEGetRechts() const { return SE.EndOffset; }
    int SEGetVolume() const { return SE.Volume - 16384; }
    void SESetVolume(int volume) { SE.Volume = volume; }
    void SEClose();
    // Draws the open editor over a frame of the window (the overlay pass); adds what it drew.
    void SEPaint(Image& frame, std::vector<Rect>& drawn) const;
    SampleStruct SE;
    // The volume quick slider SEDraw(2) makes: its pictures (set by the caller) and its handle.
    ReglerStruct SEQuickTemplate;
    int SEQuickHandle = -1;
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
    struct SEGeometry {
        int s0, L, R, y, h, lv, hx;
    };
    SEGeometry seGeometry() const;
    int snapTicks(double pixels) const;

    std::array<ReglerStruct, kSliderSlots> slots_{};
};

}  // namespace nubo
