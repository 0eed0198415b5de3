// The sliders of the screen objects: made from the objects of the shown scenes at every scene
// activation, and every value change turned into its effect.
#include "controls/sliders.h"

#include <cmath>
#include <cstdio>

#include "controls/sample_editor.h"
#include "library/browser.h"
#include "screen/commands.h"
#include "screen/input.h"
#include "screen/scenes.h"
#include "screen/status_text.h"
#include "startup/program.h"
#include "studios/effects.h"

namespace nubo {

namespace {

int rnd(double v) { return int(std::nearbyint(v)); }

// The tempo slider spans 120 to 160 beats per minute; a click beside its knob steps one of them
// (the common step of 5000 would leap six).
constexpr int kTempoStep = 819;
int tempoSliderValue(int tempo) { return rnd((tempo - 120) * 32767.0 / 40.0); }

int handleOf(const Program& p, int obj) {
    if (obj < 0 || obj >= kObjectCount) return -1;
    return p.screen.Objects[size_t(obj)].SliderHandle - 1;
}

void closeAll(Program& p) {
    for (int n = 1; n <= p.screen.HighestObject; ++n) {
        ScreenObject& o = p.screen.Objects[size_t(n)];
        if (o.SliderHandle > 0) p.controls.Fx.ReglerClose(o.SliderHandle - 1);
        o.SliderHandle = 0;
    }
}

struct EffectSlider {
    int first, last, led;
    const char* params[4];
};

// The studio sliders: which parameter each sends, and the LED that goes on with it.
const EffectSlider kEffectSliders[] = {
    {359, 362, 354, {"CutOff", "Resonance", "OverDrive", "FilterVolume"}},
    {363, 365, 355, {"EchoTime", "FeedBack", "EchoVolume"}},
    {366, 367, 356, {"RobotColor", "RobotVolume"}},
    {368, 369, 357, {"Distortion1", "Distortion2"}},
    {370, 370, 358, {"SampleVolume"}},
    {689, 692, 663, {"CutOff", "Resonance", "OverDrive", "FilterVolume"}},
    {693, 695, 664, {"EchoTime", "FeedBack", "EchoVolume"}},
    {696, 697, 665, {"Distortion1", "Distortion2"}},
    {698, 698, 666, {"SampleVolume"}},
};

}  // namespace

void LoadSliderPicture(Program& p) {
    Controls& c = p.controls;
    if (c.SliderPicture.Handle >= 0) p.engine.AClose(c.SliderPicture.Handle);
    c.SliderPicture = PictureRecord{};
    c.SliderPicture.FileName = p.start.PictureDir + "nubo22" + p.start.PictureSetLetter + ".";
    p.engine.ALoad(c.SliderPicture);
}

void ReglerAktivieren(Program& p) {
    Controls& c = p.controls;
    Screen& s = p.screen;
    if (c.SlidersCreated) closeAll(p);
    c.SlidersCreated = true;
    c.Fx.QAbstand = s.QAbstand;
    c.Fx.Invalidate = [&p](const Rect& r) { p.platform.Invalidate(r); };
    Image* window = &p.platform.Picture();
    const Image* shared = p.engine.PictureOf(c.SliderPicture.Handle);
    for (int n = 1; n <= s.HighestObject; ++n) {
        ScreenObject& o = s.Objects[size_t(n)];
        if ((o.Scenes & s.SceneMask) == 0 || (o.Kind != kRegler && o.Kind != kQRegler)) continue;
        bool quick = o.Kind == kQRegler;
        ReglerStruct r;
        r.AusgabeHDC = r.ZielHDC = window;
        r.FixFlag = !quick;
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
            knob = p.engine.PictureOf(s.PictureCache[size_t(o.KnobPicture)].Handle);
        r.RKopfHDC = knob;
        r.RKopfBreite = knob ? knob->w : 0;
        r.RKopfHoehe = knob ? knob->h : 0;
        r.RHintergrundBreite = std::max(r.RHintergrundBreite, r.RKopfBreite);
        r.RHintergrundHoehe = std::max(r.RHintergrundHoehe, r.RKopfHoehe);
        r.RAktWert = o.State;
        if (quick) {
            r.ReglerDX = r.RHintergrundBreite;
            r.ReglerDY = r.RHintergrundHoehe - 2 * s.QAbstand;
        } else {
            r.ReglerDX = o.Coords[8];
            r.ReglerDY = o.Coords[9];
        }
        r.RAddWert = n == 63 ? kTempoStep : 5000;
        int h = c.Fx.ReglerInit(r);
        o.SliderHandle = h + 1;
        if (h >= 0) c.SliderObjects[size_t(h)] = n;
    }
}

void ReglerSetAdderOf(Program& p, int obj, int adder) {
    int h = handleOf(p, obj);
    if (h >= 0) p.controls.Fx.ReglerSetAdder(h, adder);
}

void SetSliderAndState(Program& p, int obj, int value) {
    p.screen.SetState(obj, value);
    int h = handleOf(p, obj);
    if (h < 0) return;
    const ReglerStruct& r = p.controls.Fx.Slot(h);
    p.controls.Fx.ReglerSetWert(h, r.Vertikal ? value : 32767 - value);
}

int SliderMouseDown(Program& p, int button, int shift, int x, int y) { return p.controls.Fx.MouseDown(button, shift, x, y); }
int SliderMouseMove(Program& p, int button, int shift, int x, int y) { return p.controls.Fx.MouseMove(button, shift, x, y); }
int SliderMouseUp(Program& p, int button, int shift, int x, int y) { return p.controls.Fx.MouseUp(button, shift, x, y); }

void CloseQuickSlider(Program& p) {
    int h = p.screen.QuickRegler - 1;
    if (h < 0) return;
    p.controls.Fx.ReglerClose(h);
    p.controls.Fx.Popup.Shown = false;
}

int SetRegler(Program& p, int num) {
    if (num < 0) return 0;
    Controls& c = p.controls;
    int v = c.Fx.ReglerGetWert(num);
    if (v < 0) return -1;
    if (num + 1 == p.screen.QuickRegler) {
        SampleEditorVolume(p, v);
        return -1;
    }
    SofortAus(p, "quickregler");
    int obj = c.SliderObjects[size_t(num)];
    p.screen.SetState(obj, v);
    int u = 32767 - v;
    if (obj == 5) {
        BrowserSliderMoved(p, v);
    } else if (obj == 61 || obj == 660) {
        int other = obj == 61 ? 660 : 61;
        SetSliderAndState(p, other, v);
        p.start.MasterVolume = v;
        p.engine.ALautSet(v);
    } else if (obj == 63) {
        int pitch = rnd(v * 12600.0 / 32767.0);
        int tempo = rnd((pitch + 37800) * 140.0 / 44100.0);
        p.engine.ASetPitch(315 * (tempo - 120));
        if (p.mix.Settings.Tempo != tempo) p.arrangement.Modified = true;  // a mix setting: saved with the mix
        p.mix.Settings.Tempo = tempo;
        // The knob rests where its tempo lies, so the next click beside it steps exactly one.
        if (tempoSliderValue(tempo) != v) SetSliderAndState(p, 63, tempoSliderValue(tempo));
        char text[32];
        std::snprintf(text, sizeof text, "%3d", tempo);
        Textanzeige(p, "Mix", text + p.Text(177));
        p.transport.TimeDisplayHold = p.platform.GetClock().Now() + 1000;
    } else if (obj == 77) {
        p.arrangement.RequestedFirstBar = rnd(v * 977.0 / 32767.0);
    } else if (obj >= 270 && obj <= 285) {
        int track = obj - 270;
        if (p.mix.Settings.TrackVolume[size_t(track)] != v) p.arrangement.Modified = true;
        p.mix.Settings.TrackVolume[size_t(track)] = int16_t(v);
        p.engine.RWaveParam(60 + track, v);
        TriggerMaus(p, 8000);
    } else if (obj == 287) {
        p.engine.ARecInput(v);
    } else if (obj == 310 || obj == 661) {
        SetSliderAndState(p, obj == 310 ? 661 : 310, 16384);
        StretchSliderMoved(p, obj, v);
    } else {
        for (const EffectSlider& e : kEffectSliders) {
            if (obj < e.first || obj > e.last) continue;
            if (p.screen.State(e.led) != 1) LedAktivieren(p, e.led);
            p.engine.REffekt(e.params[obj - e.first], u);
        }
    }
    return -1;
}

}  // namespace nubo
