// The sliders of the screen objects: made from the objects of the shown scenes at every scene
// activation. What a value change does is the dispatcher's (dispatch/set_regler.h).
#include "controls/sliders.h"

#include <cmath>
#include <cstdio>

#include "controls/sample_editor.h"
#include "program/program.h"
#include "program/units.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

// The tempo slider spans 120 to 160 beats per minute; a click beside its knob steps one of them
// (the common step of 5000 would leap six).
constexpr int kTempoStep = 819;

// Screen objects store a slider handle plus one, so 0 means no slider. The result is -1 both for
// that case and for an object number outside 0..kObjectCount-1.
int handleOf(const Program& p, int obj) {
    if (obj < 0 || obj >= kObjectCount) return -1;
    return p.screen.Objects[size_t(obj)].SliderHandle - 1;
}

// Releases the slider of each object from 1 to HighestObject and zeroes its SliderHandle, so no
// object keeps a handle that has been closed.
void closeAll(Program& p) {
    for (int n = 1; n <= p.screen.HighestObject; ++n) {
        ScreenObject& o = p.screen.Objects[size_t(n)];
        if (o.SliderHandle > 0) p.controls.Fx.ReglerClose(o.SliderHandle - 1);
        o.SliderHandle = 0;
    }
}

}  // namespace

void LoadSliderPicture(Program& p) {
    Controls& c = p.controls;
    // Any picture loaded earlier is closed before the record is reset, so a reload does not keep
    // two. The file name ends in a dot after the picture set letter.
    if (c.SliderPicture.Handle >= 0) p.pictures.AClose(c.SliderPicture.Handle);
    c.SliderPicture = PictureRecord{};
    c.SliderPicture.FileName = p.start.PictureDir + "nubo22" + p.start.PictureSetLetter + ".";
    p.pictures.ALoad(c.SliderPicture);
}

void ReglerAktivieren(Program& p) {
    Controls& c = p.controls;
    Screen& s = p.screen;
    // From the second activation on, the sliders of the previous scenes are closed before new ones
    // are made.
    if (c.SlidersCreated) closeAll(p);
    c.SlidersCreated = true;
    c.Fx.QAbstand = s.QAbstand;
    // The callback holds p by reference, so the Program must outlive the slider class that keeps
    // it.
    c.Fx.Invalidate = [&p](const Rect& r) { p.platform.Invalidate(r); };
    Image* window = &p.platform.Picture();
    const Image* shared = p.pictures.PictureOf(c.SliderPicture.Handle);
    for (int n = 1; n <= s.HighestObject; ++n) {
        ScreenObject& o = s.Objects[size_t(n)];
        if ((o.Scenes & s.SceneMask) == 0 || (o.Kind != kRegler && o.Kind != kQRegler)) continue;
        bool quick = o.Kind == kQRegler;
        ReglerStruct r;
        r.AusgabeHDC = r.ZielHDC = window;
        r.FixFlag = !quick;
        // A quick slider draws on the shared picture and takes that picture's size, or 0 if it is
        // not loaded. A fixed slider cuts its background from its object's picture at Coords[2],
        // Coords[3], sized Coords[8] by Coords[9].
        if (quick) {
            r.RHintergrundHDC = shared;
            r.RHintergrundBreite = shared ? shared->w : 0;
            r.RHintergrundHoehe = shared ? shared->h : 0;
        } else {
            r.RHintergrundHDC = SlotPicture(p, o.PictureSlot);
            r.RHintergrundXPos = o.Coords[2];
            r.RHintergrundYPos = o.Coords[3];
            r.RHintergrundBreite = o.Coords[8];
            r.RHintergrundHoehe = o.Coords[9];
        }
        r.ZielXPos = r.XClickPos = o.Coords[0] + p.start.OriginX;
        r.ZielYPos = r.YClickPos = o.Coords[1] + p.start.OriginY;
        r.ZielBreite = r.ClickPosBreite = o.Coords[8];
        r.ZielHoehe = r.ClickPosHoehe = o.Coords[9];
        const Image* knob = nullptr;
        if (o.KnobPicture >= 0 && size_t(o.KnobPicture) < s.PictureCache.size())
            knob = p.pictures.PictureOf(s.PictureCache[size_t(o.KnobPicture)].Handle);
        r.RKopfHDC = knob;
        r.RKopfBreite = knob ? knob->w : 0;
        r.RKopfHoehe = knob ? knob->h : 0;
        r.RHintergrundBreite = std::max(r.RHintergrundBreite, r.RKopfBreite);
        r.RHintergrundHoehe = std::max(r.RHintergrundHoehe, r.RKopfHoehe);
        r.RAktWert = o.State;
        // A quick slider travels its full width and its height less QAbstand at each end: a height
        // of 100 with QAbstand 8 gives 84.
        if (quick) {
            r.ReglerDX = r.RHintergrundBreite;
            r.ReglerDY = r.RHintergrundHoehe - 2 * s.QAbstand;
        } else {
            r.ReglerDX = o.Coords[8];
            r.ReglerDY = o.Coords[9];
        }
        r.RAddWert = n == R_TEMPO ? kTempoStep : 5000;
        int h = c.Fx.ReglerInit(r);
        // A failed init returns -1 and stores 0 (no slider). A good handle also maps back to its
        // object number through SliderObjects.
        o.SliderHandle = h + 1;
        if (h >= 0) c.SliderObjects[size_t(h)] = n;
    }
}

void ReglerSetAdderOf(Program& p, int obj, int adder) {
    int h = handleOf(p, obj);
    if (h >= 0) p.controls.Fx.ReglerSetAdder(h, adder);
}

// Maps 120..160 BPM linearly onto 0..32767. For 140: 20 * 32767 / 40 = 16383.5, which rounds
// half-even to 16384.
int TempoSliderValue(int tempo) { return RoundHalfEven((tempo - 120) * 32767.0 / 40.0); }

// Through the engine's pitch scale (0..12600 over the knob's travel, 37800 at its bottom = 120 BPM),
// rounded twice as the knob has always done: every value lands on a whole BPM.
int TempoFromSliderValue(int value) {
    // For 16384: pitch 6300, then (6300 + 37800) * 140 / 44100 = 140. Value 0 gives 120 and 32767
    // gives 160.
    int pitch = RoundHalfEven(value * 12600.0 / 32767.0);
    return RoundHalfEven((pitch + 37800) * 140.0 / 44100.0);
}

void SetSliderAndState(Program& p, int obj, int value) {
    p.screen.SetState(obj, value);
    int h = handleOf(p, obj);
    if (h < 0) return;
    const ReglerStruct& r = p.controls.Fx.Slot(h);
    // State keeps the working value, while a slider that is not vertical is given the mirrored
    // value 32767 - value.
    p.controls.Fx.ReglerSetWert(h, r.Vertikal ? value : 32767 - value);
}

int SliderAt(const Program& p, int x, int y) {
    // Only existing fixed sliders count, and the click area's edges are inclusive. Where areas
    // overlap, the lowest handle wins.
    for (int h = 0; h < kSliderSlots; ++h) {
        const ReglerStruct& r = p.controls.Fx.Slot(h);
        if (r.RExists && r.FixFlag && x >= r.XClickPos && x <= r.XClickPos + r.ClickPosBreite && y >= r.YClickPos &&
            y <= r.YClickPos + r.ClickPosHoehe)
            return h;
    }
    return -1;
}

int SliderMouseDown(Program& p, int button, int shift, int x, int y) { return p.controls.Fx.MouseDown(button, shift, x, y); }
int SliderMouseMove(Program& p, int button, int shift, int x, int y) { return p.controls.Fx.MouseMove(button, shift, x, y); }
int SliderMouseUp(Program& p, int button, int shift, int x, int y) { return p.controls.Fx.MouseUp(button, shift, x, y); }

void CloseQuickControls(Program& p) {
    if (p.screen.QuickRegler) {
        // If the quick slider being closed is the one the sample editor holds, the editor's handle
        // is cleared so it no longer names a closed slot.
        if (p.screen.QuickRegler == p.controls.Fx.SEQuickHandle + 1) p.controls.Fx.SEQuickHandle = -1;  // closed here
        CloseQuickSlider(p);
        p.screen.QuickRegler = 0;
    }
    // The sample editor is closed even when no quick slider is open.
    CloseSampleEditor(p);
}

void CloseQuickSlider(Program& p) {
    // QuickRegler holds the handle plus one: 0 means none, and nothing happens then.
    int h = p.screen.QuickRegler - 1;
    if (h < 0) return;
    p.controls.Fx.ReglerClose(h);
    p.controls.Fx.Popup.Shown = false;
}

}  // namespace nubo
