/*
 * Runs the timer-driven pointer aids, with all their state in `p.transport.Aids`.
 * `PointerAidsStep` is called once per timer step and runs four things in order: it counts down
 * the held-button repeat, handles edge scrolling and drag following, then the help balloon, then
 * the drop-target search. The repeat kinds are 1 and 2 for the left and right bar steps and 3 and
 * 4 for browser rows. `RepeatWait` falls by `kStep` each step and, once below 1, is reloaded from
 * `RepeatInterval` and `RepeatScroll` fires. `ShowBalloon` renders the balloon once into an image,
 * and the overlay from `InstallOverlay` only copies that image each frame.
 */
#include "dispatch/pointer_aids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "arrangement/editing.h"
#include "arrangement/view.h"
#include "controls/sample_editor.h"
#include "library/browser.h"
#include "dispatch/transport_control.h"
#include "playback/transport.h"
#include "program/program.h"
#include "screen/fades.h"
#include "screen/scenes.h"

namespace nubo {

namespace {

// With a 500 ms wait, the first repeat comes after 25 timer steps.
constexpr int kStep = 20;  // ms a timer step counts down

PointerAids& aids(Program& p) { return p.transport.Aids; }

// Only number range 1 counts, and only when its `Last` is positive; both bounds are inclusive.
bool userSample(const Program& p, int n) {
    const NumberRange& r = p.library.NumberRanges[1];
    return r.Last > 0 && n >= r.First && n <= r.Last;
}

// Zeroing `RepeatInterval` makes `PointerAidsStep` clear `RepeatWait` and stop calling
// `RepeatScroll`.
void stopRepeat(PointerAids& a) {
    a.RepeatKind = 0;
    a.RepeatCount = 0;
    a.RepeatInterval = 0;
}

// Moves the view or the red bar by bars (negative: left).
void stepBars(Program& p, int bars) {
    PointerAids& a = aids(p);
    Arrangement& arr = p.arrangement;
    int before = arr.FirstVisibleBar;
    // The red bar is clamped to `0..kLastBar` and playback restarts from it; the view's first bar
    // is changed unclamped and left for `UpdateRuler` to bring into range.
    if (a.StepMovesRedBar) {
        p.transport.RedBar = std::clamp(p.transport.RedBar + bars, 0, kLastBar);
        RotPlayRestart(p);
        AnpasseLpos(p);
    } else {
        arr.FirstVisibleBar += bars;
    }
    UpdateRuler(p);  // keeps the scroll position in range
    // Copied after `UpdateRuler` so the requested bar matches the clamped one.
    arr.RequestedFirstBar = arr.FirstVisibleBar;
    // Tracks are redrawn only if the view really moved, so stepping left at bar 0 redraws nothing.
    if (arr.FirstVisibleBar != before) ZSpuren(p);
}

// Steps once at once, then the first repeat comes 500 ms later.
void startStep(Program& p, int kind) {
    PointerAids& a = aids(p);
    stepBars(p, kind == 1 ? -1 : 1);
    a.RepeatKind = kind;
    a.RepeatCount = 0;
    a.RepeatInterval = a.RepeatWait = 500;
}

void edgeZonesAndFollowing(Program& p, uint32_t now) {
    PointerAids& a = aids(p);
    Arrangement& arr = p.arrangement;
    EditingState& e = arr.Edit;
    const ViewGeometry& v = arr.View;
    p.platform.PointerPosition(a.PointerX, a.PointerY);
    // The view's scroll position in pixels, used to tell whether a band drag has moved.
    int scroll = int(std::lround(v.OriginTick * v.PixelsPerBar / kTicksPerBar));
    // A band drag counts as moving only past these thresholds: more than 1 px across, 2 px down,
    // or 3 px of scrolling.
    bool bandMoved = e.DragState == kDragBand && (std::abs(a.PointerX - e.BandAnchorX) > 1 ||
                                          std::abs(a.PointerY - e.BandAnchorY) > 2 ||
                                          std::abs(scroll - e.BandAnchorScroll) > 3);
    bool browserDrag = BrowserDragRunning(p);
    if (!browserDrag && e.DragState != kDragMoving && !bandMoved) return;

    int pitch = v.TrackHeight + v.TrackGap;
    // The band covers the 16 track rows plus 1.8 track heights below them.
    bool inBand = a.PointerY < v.ViewY + 16 * pitch + 1.8 * v.TrackHeight;
    int zone = 0;
    // Zone 1 is the left half bar. Zone 2 runs from 1.5 bars before the right edge to half a bar
    // past it, and a moved band also gets everything past two bars before the edge.
    if (inBand && a.PointerX <= v.ViewX + v.PixelsPerBar / 2) zone = 1;
    else if (inBand && ((a.PointerX > v.ViewX + (kVisibleBars - 1.5) * v.PixelsPerBar && a.PointerX < v.ViewX + (kVisibleBars + 0.5) * v.PixelsPerBar) ||
                        (bandMoved && a.PointerX > v.ViewX + (kVisibleBars - 2) * v.PixelsPerBar)))
        zone = 2;
    if (zone == 0) {
        if (a.EdgeZone != 0) stopRepeat(a);
        a.EdgeZone = 0;
    } else if (zone != a.EdgeZone) {
        a.EdgeZone = zone;
        a.EdgeZoneSince = now;
        stopRepeat(a);
    } else if (now - a.EdgeZoneSince > 700 && a.RepeatKind == 0 && IsSceneVisible(p, kSceneHaupt)) {
        a.StepMovesRedBar = false;
        if (zone == 1) StepLeft(p);
        else StepRight(p);
        a.RepeatInterval = 120;
    }

    // Drag following.
    arr.View.OriginTick = BarTick(arr.FirstVisibleBar);
    int origin = int(arr.View.OriginTick);
    // `FollowPointer` is called only when the pointer or the view origin has changed since the
    // last call.
    if (a.PointerX == a.LastPointerX && a.PointerY == a.LastPointerY && origin == a.LastOriginTick) return;
    a.LastPointerX = a.PointerX;
    a.LastPointerY = a.PointerY;
    a.LastOriginTick = origin;
    FollowPointer(p, a.PointerX, a.PointerY);
}

void balloonStep(Program& p, uint32_t now) {
    PointerAids& a = aids(p);
    if (!p.library.QuickHelp) return;
    // Layout coordinates. Any movement resets the rest timer and hides a shown balloon.
    int hx = a.PointerX - p.start.OriginX, hy = a.PointerY - p.start.OriginY;
    if (hx != a.HoverX || hy != a.HoverY) {
        p.screen.LastKeyTime = now;
        a.HoverX = hx;
        a.HoverY = hy;
        if (a.BalloonShown) HideBalloon(p);
        return;
    }
    // A balloon appears only after the pointer has rested more than 600 ms. The signed difference
    // keeps this right when the clock wraps.
    if (int32_t(now - p.screen.LastKeyTime) <= 600 || a.BalloonShown) return;
    if (p.platform.KeyDown(1) || p.arrangement.Edit.DragPicture.Shown) return;
    // The lowest-numbered visible kind-3 object under the pointer wins. `Coords[0]` and
    // `Coords[1]` are its position and `Coords[8]` and `Coords[9]` its size; x is tested
    // half-open, y inclusive.
    for (int n = 1; n <= p.screen.HighestObject; ++n) {
        const ScreenObject& o = p.screen.Objects[size_t(n)];
        if (o.Kind != 3 || !IsSceneVisible(p, o.Scenes)) continue;
        const auto& c = o.Coords;
        if (hx < c[0] || hx >= c[0] + c[8] || hy < c[1] || hy > c[1] + c[9]) continue;
        // The browser can give text for the entry under the pointer; otherwise the object's own
        // help is used. Empty text still ends the search.
        std::string text = n == H_BROWSER && IsSceneVisible(p, kSceneSound) ? BrowserHelpText(p, hx, hy) : "";
        if (text.empty()) text = o.HelpText;
        Rect explained{c[0], c[1], c[8], c[9]};
        if (!text.empty()) ShowBalloon(p, hx, hy, text, &explained);
        return;
    }
}

void dropTargetStep(Program& p) {
    const DragPictureState& d = p.arrangement.Edit.DragPicture;
    if (!d.Shown || !userSample(p, DraggedSample(p))) return;
    // The search width is capped at six bars and the picture's centre is searched from.
    int w = std::min(d.W, 6 * p.arrangement.View.PixelsPerBar);
    FindDropGroup(p, int(std::lround(d.X - p.start.OriginX + w / 2.0)),
                  int(std::lround(d.Y - p.start.OriginY + d.H / 2.0)), w);
}

}  // namespace

void StopScrollRepeat(Program& p) { stopRepeat(aids(p)); }

int RepeatKind(const Program& p) { return p.transport.Aids.RepeatKind; }

void StepLeft(Program& p) { startStep(p, 1); }
void StepRight(Program& p) { startStep(p, 2); }

// Unlike `startStep`, no step happens now; the first row step comes after 500 ms.
void StartBrowserRepeat(Program& p, int kind) {
    PointerAids& a = aids(p);
    a.RepeatKind = kind;
    a.RepeatCount = 0;
    a.RepeatInterval = a.RepeatWait = 500;
}

void RepeatScroll(Program& p) {
    PointerAids& a = aids(p);
    if (a.RepeatKind == 0) return;
    ++a.RepeatCount;
    // Every repeat after the first waits 230 ms.
    a.RepeatInterval = 230;
    if (a.RepeatKind == 3 || a.RepeatKind == 4) {
        BrowserRowStep(p, a.RepeatKind == 3 ? -1 : 1);
        return;
    }
    // Acceleration: repeats 1–3 move one bar, 4–6 three bars, and later ones six, so the seventh
    // repeat moves 6 bars.
    int bars = a.RepeatCount <= 3 ? 1 : a.RepeatCount <= 6 ? 3 : 6;
    stepBars(p, a.RepeatKind == 1 ? -bars : bars);
}

bool SoundGroupBlink(Program& p) {
    PointerAids& a = aids(p);
    uint32_t now = p.platform.GetClock().Now();
    // The blink period is 1200 ms, lit for the first 601 ms.
    bool phaseOn = (now - p.screen.GroupBlinkBase) % 1200 < 601;
    bool dragOver = a.DragOverGroup != kNoDropGroup;
    // Work is due only when the phase disagrees with what is lit, or while a drag is over a group.
    bool due = (phaseOn && a.LitGroup == 0) || (!phaseOn && a.LitGroup > 0) || dragOver;
    bool groups = IsSceneVisible(p, kSceneSound) || IsSceneVisible(p, kSceneStretch);
    if (!due || !(groups || IsSceneVisible(p, kSceneDrum))) return false;
    int target = 0;
    if (groups)
        for (int obj = G_GROUP1; obj <= G_GROUP18; ++obj)
            if ((obj <= G_GROUP10 || obj >= G_GROUP11) && p.screen.Objects[size_t(obj)].State > 0) target = obj;
    // A group being dragged over overrides the lit button.
    if (dragOver) target = G_GROUP1 + a.DragOverGroup;
    if (target < 1) return true;  // no group lit: the remembered one comes back
    // In the lit phase, the target fades in and any other lit group fades out; in the dark phase
    // everything fades out and `LitGroup` is cleared.
    if (phaseOn || dragOver) {
        if (a.LitGroup != target) {
            if (a.LitGroup > 0) FadeOut(p, a.LitGroup);
            FadeIn(p, target);
            a.LitGroup = target;
        }
    } else if (a.LitGroup > 0) {
        if (a.LitGroup != target) FadeOut(p, a.LitGroup);
        FadeOut(p, target);
        a.LitGroup = 0;
    }
    return false;
}

void PointerAidsStep(Program& p) {
    PointerAids& a = aids(p);
    uint32_t now = p.platform.GetClock().Now();
    // With no interval set the countdown stays at zero; otherwise it reloads from the interval
    // each time it runs out.
    if (a.RepeatInterval < 1) {
        a.RepeatWait = 0;
    } else {
        if (a.RepeatWait > 0) a.RepeatWait -= kStep;
        if (a.RepeatWait < 1) {
            a.RepeatWait = a.RepeatInterval;
            RepeatScroll(p);
        }
    }
    edgeZonesAndFollowing(p, now);
    balloonStep(p, now);
    dropTargetStep(p);
}

void ShowBalloon(Program& p, int x, int y, const std::string& text, const Rect* explained) {
    PointerAids& a = aids(p);
    HideBalloon(p);
    // The balloon's font is row 2 of the layout's font table.
    const FontRecord& r = p.screen.BalloonFont;
    // Fallback size scales with the layout: a height of 1080 gives `max(11, 15)`, which is 15.
    FontSpec font = r.Name.empty() || r.Size <= 0 ? FontSpec{"Liberation Sans", std::max(11, p.start.LayoutHeight / 70)}
                                                  : FontSpec{r.Name, r.Size, r.Bold};
    int lines = 1;
    int w = 0, lineH = 0;
    size_t start = 0;
    // Measures every line for the widest. A CR LF pair counts as one break, and a trailing break
    // still adds a line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            w = std::max(w, p.platform.MeasureText(text.substr(start, i - start), font, &lineH));
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (i < text.size()) ++lines;
            start = i + 1;
        }
    }
    a.BalloonW = w + 6;
    a.BalloonH = lines * std::max(lineH, font.size) + 2;
    // The balloon's bottom sits 18 px above the pointer.
    int t = y - a.BalloonH - 18;
    // Where no balloon fits above the pointer, or above the button explained (the top row), it opens
    // below the pointer and below that button: it covers neither the button nor its neighbours.
    bool topRow = explained && explained->y < a.BalloonH + 6;
    if (t < 2 || topRow) t = std::max(y + 28, explained ? explained->y + explained->h + 4 : 0);
    int l = x - a.BalloonW / 2;
    // Pushed left to keep a 4 px margin on the right, but never past 2 px from the left.
    if (l + a.BalloonW > p.start.LayoutWidth) l = p.start.LayoutWidth - a.BalloonW - 4;
    if (l < 0) l = 2;
    a.BalloonX = p.start.OriginX + l;
    a.BalloonY = p.start.OriginY + t;
    a.BalloonText = text;
    a.BalloonShown = true;
    // Drawn once here: the overlay is asked 60 times a second and then only copies it.
    Image& pic = a.BalloonPicture;
    // A black image filled inside a 1 px border gives the balloon its outline.
    pic = Image(a.BalloonW, a.BalloonH, 0xFF000000u);
    Fill(pic, {1, 1, a.BalloonW - 2, a.BalloonH - 2}, 0xFFFFFFC0u);
    int ty = 1;
    start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            std::string line = text.substr(start, i - start);
            int lh = 0;
            int lw = p.platform.MeasureText(line, font, &lh);
            // Each line is centred within the balloon.
            p.platform.DrawText(pic, (a.BalloonW - lw) / 2, ty, line, font, 0xFF000000u);
            ty += std::max(lh, font.size);
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    p.platform.Invalidate({a.BalloonX, a.BalloonY, a.BalloonW, a.BalloonH});
}

// The sample editor overlay is redrawn because the balloon may have covered it.
void HideBalloon(Program& p) {
    PointerAids& a = aids(p);
    if (!a.BalloonShown) return;
    a.BalloonShown = false;
    p.platform.Invalidate({a.BalloonX, a.BalloonY, a.BalloonW, a.BalloonH});
    RedrawSampleEditorOverlay(p);
}

void FindDropGroup(Program& p, int x, int y, int w) {
    PointerAids& a = aids(p);
    // The test is on `CurrentSample`, whereas `dropTargetStep` checks the dragged sample.
    if (!userSample(p, CurrentSample(p))) {
        a.DragOverGroup = kNoDropGroup;
        return;
    }
    // `f` and `g` hold the vertical and horizontal distance of the best match so far; 9999 means
    // none yet.
    int f = 9999, g = 9999, best = kNoDropGroup;
    for (int obj : {G_GROUP1, G_GROUP2, G_GROUP3, G_GROUP4, G_GROUP5, G_GROUP6, G_GROUP7, G_GROUP8, G_GROUP9,
                    G_GROUP10, P_OWNDROP}) {
        const auto& c = p.screen.Objects[size_t(obj)].Coords;
        int cx = int(std::lround(c[0] + c[8] / 2.0)), cy = int(std::lround(c[1] + c[9] / 2.0));
        int dy = std::abs(y - cy), dx = std::abs(x - cx);
        bool take;
        // A row more than 4 px farther down than the best is skipped. A row within 4 px of it wins
        // only if it is nearer across. A clearly nearer row must lie within a track height and
        // overlap the picture across.
        if (dy > f + 4) take = false;
        else if (dy > f - 4) take = dx < g && (w / 2 > dx || dx < c[8] / 2);
        else take = dy < p.arrangement.View.TrackHeight && dx < w / 2 + c[8] / 2 && x - w / 2 < c[0] + c[8];
        if (take) {
            f = dy;
            g = dx;
            best = obj - G_GROUP1;
        }
    }
    a.DragOverGroup = best;
}

void MoveDragPicture(Program& p, int button, int, int, int) {
    PointerAids& a = aids(p);
    // A call with button 0 also stops any running repeat.
    if (button == 0 && a.RepeatKind != 0) stopRepeat(a);
    MoveBrowserDrag(p);
}

void InstallOverlay(Program& p) {
    // The lambda keeps a reference to `p`, so the overlay must not outlive the `Program`. Every
    // rectangle painted is pushed to `drawn`.
    p.platform.SetOverlay([&p](Image& frame, std::vector<Rect>& drawn) {
        const Transport& t = p.transport;
        const ViewGeometry& v = p.arrangement.View;
        const EditingState& e = p.arrangement.Edit;
        auto fill = [&](const Rect& r, uint32_t c) {
            Fill(frame, r, c);
            drawn.push_back(r);
        };
        if (t.Playing && t.CursorX > 0 && IsSceneVisible(p, kSceneHaupt)) {
            int pitch = v.TrackHeight + v.TrackGap;
            // The play cursor is one pixel wide and spans 15 track pitches plus one track height,
            // which is all 16 rows.
            fill({v.ViewX + t.CursorX, v.ViewY, 1, pitch * 15 + v.TrackHeight}, 0xFFFFFFFFu);
        }
        if (e.DragPicture.Shown && e.DragPicture.Picture.valid()) {
            Blit(frame, e.DragPicture.X, e.DragPicture.Y, e.DragPicture.W, e.DragPicture.H, e.DragPicture.Picture, 0, 0);
            drawn.push_back({e.DragPicture.X, e.DragPicture.Y, e.DragPicture.W, e.DragPicture.H});
        }
        if (e.DragFrame.Shown) {
            const DragFrameState& r = e.DragFrame;
            const uint32_t c = 0xFFFFFFFFu;
            fill({r.X, r.Y, r.W, 1}, c);
            fill({r.X, r.Y + r.H - 1, r.W, 1}, c);
            fill({r.X, r.Y, 1, r.H}, c);
            fill({r.X + r.W - 1, r.Y, 1, r.H}, c);
        }
        if (IsSceneVisible(p, kSceneHaupt)) p.controls.Fx.SEPaint(frame, drawn);
        const SliderPopup& q = p.controls.Fx.Popup;
        if (q.Shown && q.Picture.valid()) {
            Blit(frame, q.X, q.Y, q.Picture.w, q.Picture.h, q.Picture, 0, 0);
            drawn.push_back({q.X, q.Y, q.Picture.w, q.Picture.h});
        }
        const PointerAids& a = t.Aids;
        // Drawn last, so the balloon lies above the cursor, drags, editor and slider popup.
        if (a.BalloonShown) {
            Blit(frame, a.BalloonX, a.BalloonY, a.BalloonW, a.BalloonH, a.BalloonPicture, 0, 0);
            drawn.push_back({a.BalloonX, a.BalloonY, a.BalloonW, a.BalloonH});
        }
    });
}

}  // namespace nubo
