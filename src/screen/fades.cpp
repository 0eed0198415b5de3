/*
 * Screen fades keep one FadeRecord per object in Screen::Fades, and the objects still fading are
 * listed in FadeQueue. The start functions fill an object's record and queue the object only when
 * it is not already running. Each Blender call advances one queued object, in turn through the
 * 1-based FadeCursor, and draws its percentage from elapsed time. BlendFertig draws every queued
 * object at its end look at once. BlendZeichne does all drawing, mixing two looks from the
 * object's picture slot through the graphics library.
 */
#include "screen/fades.h"

#include <algorithm>

#include "program/program.h"
#include "program/units.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

constexpr int kPieceWidth = 394;  // the cross-fade work area is 400 pixels wide

uint32_t now(Program& p) { return p.platform.GetClock().Now(); }

// Object 0 and numbers from kObjectCount up are rejected.
bool valid(int obj) { return obj > 0 && obj < kObjectCount; }

void startFade(Program& p, int obj, uint32_t time, int duration, int type, bool towardsActive) {
    if (!valid(obj) || duration <= 0) return;
    Screen& s = p.screen;
    FadeRecord& f = s.Fades[size_t(obj)];
    if (f.Start == 0) s.FadeQueue.push_back(obj);  // a running fade restarts in its place
    // A start time of 0 is raised to 1, so that a fade started at clock 0 still counts as running.
    f.Start = time == 0 ? 1 : time;                // 0 means "not fading"
    f.Duration = duration;
    f.Type = type;
    f.LastPercent = -1;
    f.TowardsActive = towardsActive;
}

}  // namespace

void BlendZeichne(Program& p, int onr, int prozent, int typ) {
    if (onr <= 0 || onr >= kObjectCount || prozent < 0) return;
    const ScreenObject& o = p.screen.Objects[size_t(onr)];
    const Image* pic = SlotPicture(p, o.PictureSlot);
    if (!pic) return;
    const auto& c = o.Coords;
    // Type 2 takes the first look from coordinates 6 and 7, other types from 4 and 5. The rest
    // look comes from 2 and 3, the size from 8 and 9, and the place from 0 and 1 plus the origin.
    int firstX = typ == 2 ? c[6] : c[4], firstY = typ == 2 ? c[7] : c[5];
    // The selected sound-group tab blinks between lit and its third look, never back to the look of
    // the other tabs: the selection stays visible between two blinks.
    int restX = c[2], restY = c[3];
    if (typ != 2 && o.Kind == kRadioButton && o.Group == kRadioSoundGroups && o.State == 1)
        restX = c[6], restY = c[7];
    int w = c[8], h = c[9];
    int x = c[0] + p.start.OriginX, y = c[1] + p.start.OriginY;
    Image& win = p.platform.Picture();
    // Wider objects go in two pieces: the first 394 pixels, then the rest.
    int first = std::min(kPieceWidth, w);
    p.gfx.GFX_AnimationPhase(win, *pic, firstX, firstY, first, h, x, y, restX, restY, prozent);
    if (w > kPieceWidth)
        p.gfx.GFX_AnimationPhase(win, *pic, firstX + first, firstY, w - first, h, x + first, y, restX + first, restY,
                                 prozent);
    p.platform.Invalidate({x, y, w, h});
}

void ShowActive(Program& p, int obj) { BlendZeichne(p, obj, 0, 0); }
void ShowPassive(Program& p, int obj) { BlendZeichne(p, obj, 100, 0); }
void ShowPassiveAlt(Program& p, int obj) { BlendZeichne(p, obj, 100, 2); }

void StartFadeIn(Program& p, int obj, uint32_t time, int duration, int type) {
    startFade(p, obj, time, duration, type, true);
}
void StartFadeOut(Program& p, int obj, uint32_t time, int duration, int type) {
    startFade(p, obj, time, duration, type, false);
}

void FadeIn(Program& p, int obj) { StartFadeIn(p, obj, now(p), 80, 1); }
void FadeToAlternate(Program& p, int obj) { StartFadeIn(p, obj, now(p), 80, 2); }
void FadeOut(Program& p, int obj) { StartFadeOut(p, obj, now(p), 400, 0); }

void Blender(Program& p) {
    Screen& s = p.screen;
    if (s.FadeQueue.empty()) return;
    // The cursor wraps back to 1 once it has passed the queue's end, and also after an erase has
    // shortened the queue.
    if (s.FadeCursor < 1 || s.FadeCursor > s.FadeQueue.size()) s.FadeCursor = 1;
    int obj = s.FadeQueue[s.FadeCursor - 1];
    FadeRecord& f = s.Fades[size_t(obj)];
    // For example, Start 1000, now 1040 and Duration 80 give 50. A fade that is done leaves the
    // queue, and the cursor stays so the next object takes its slot.
    int percent = RoundHalfEven(double(now(p) - f.Start) / f.Duration * 100.0);
    if (percent >= 100) {
        // The next object moves into the cursor's place.
        s.FadeQueue.erase(s.FadeQueue.begin() + long(s.FadeCursor - 1));
        f.Start = 0;
        percent = 100;
    } else {
        ++s.FadeCursor;
    }
    // The percentage is the passive look's share, so a fade toward the active look at 20% elapsed
    // draws 80.
    if (f.TowardsActive) percent = 100 - percent;
    if (percent == f.LastPercent) return;  // at most one drawing per percentage
    f.LastPercent = percent;
    BlendZeichne(p, obj, percent, f.Type);
}

// Empties the queue: each record is stopped and drawn at its end look, 0 toward the active look
// and 100 otherwise.
void BlendFertig(Program& p) {
    Screen& s = p.screen;
    while (!s.FadeQueue.empty()) {
        if (s.FadeCursor < 1 || s.FadeCursor > s.FadeQueue.size()) s.FadeCursor = 1;
        int obj = s.FadeQueue[s.FadeCursor - 1];
        s.FadeQueue.erase(s.FadeQueue.begin() + long(s.FadeCursor - 1));
        FadeRecord& f = s.Fades[size_t(obj)];
        f.Start = 0;
        BlendZeichne(p, obj, f.TowardsActive ? 0 : 100, f.Type);
    }
    if (s.DrawDepth == 0) p.platform.Present();
}

}  // namespace nubo
