/*
 * Two pointer-driven overlays that share an Invalidate callback. The first is a set of sliders
 * kept in kSliderSlots slots, whose handle is the slot index. A fixed slider blits its background
 * and knob into a target Image. A non-fixed slider shows a pop-up picture in Popup only while it
 * is pressed. Values run from 0 to 32767, and a horizontal slider stores its value flipped. The
 * second is a single sample-block editor in SE, with cut-start and cut-end flags and a volume
 * line. SEPaint paints it into a frame, and its volume handle is a non-fixed slider that SEDraw(2)
 * builds from SEQuickTemplate.
 */
#include "engine/ui/grafik_fx.h"

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {

// nearbyint follows the current rounding mode; in the default mode halves go to even, so 2.5 gives
// 2.
int rnd(double v) { return int(std::nearbyint(v)); }

bool valid(int handle) { return handle >= 0 && handle < kSliderSlots; }

}  // namespace

// The stored value 0 puts the knob at the right end, and larger values move it left. For example,
// with ZielXPos 10, a background 110 wide, a knob 10 wide and WertProPixel 327.67, 32767 gives x
// 10 and 0 gives x 110.
int Grafik_FX::knobX(const ReglerStruct& r) const {
    if (r.Vertikal) return r.ZielXPos;
    return rnd(r.ZielXPos + r.RHintergrundBreite - r.RKopfBreite - r.RAktWert / r.WertProPixel);
}

// Vertical: the stored value 0 puts the knob at the bottom, and 32767 puts it at the top.
int Grafik_FX::knobY(const ReglerStruct& r) const {
    if (!r.Vertikal) return r.ZielYPos;
    return rnd(r.ZielYPos + r.RHintergrundHoehe - r.RKopfHoehe - r.RAktWert / r.WertProPixel);
}

int Grafik_FX::ReglerInit(const ReglerStruct& s) {
    int h = 0;
    while (h < kSliderSlots && slots_[size_t(h)].RExists) ++h;
    if (h == kSliderSlots) return -1;
    ReglerStruct& r = slots_[size_t(h)];
    r = s;
    // A square drag area counts as vertical.
    r.Vertikal = r.ReglerDY >= r.ReglerDX;
    // In 64 bits: sizes from a damaged page file may lie at the ends of the int range.
    int64_t range = r.Vertikal ? int64_t(r.ReglerDY) - r.RKopfHoehe : int64_t(r.ReglerDX) - r.RKopfBreite;
    // Value units per pixel of knob travel. For example, ReglerDY 110 with a knob 10 high gives
    // 327.67. The range is at least 1, so there is never a division by zero.
    r.WertProPixel = 32767.0 / double(std::max<int64_t>(1, range));
    r.RExists = true;
    // A non-fixed slider is not drawn here; it only appears as a pop-up when pressed.
    if (!r.FixFlag) return h;
    // A fixed horizontal slider stores its value flipped, so ReglerGetWert returns the value it
    // was given: 1000 is stored as 31767 and read back as 1000.
    if (!r.Vertikal) r.RAktWert = 32767 - r.RAktWert;
    r.RStartWert = r.RAktWert;
    r.RActive = false;
    draw(h);
    return h;
}

int Grafik_FX::ReglerSetWert(int handle, int value) {
    if (!valid(handle) || !slots_[size_t(handle)].RExists) return 0;
    ReglerStruct& r = slots_[size_t(handle)];
    r.RAktWert = std::clamp(value, 0, 32767);
    // A non-fixed slider rebuilds its pop-up only if one is currently shown.
    if (r.FixFlag) draw(handle);
    else if (Popup.Shown) openQuick(handle, 0, 0);
    // The result is -1 on success and 0 for an unknown or empty handle.
    return -1;
}

int Grafik_FX::ReglerGetWert(int handle) const {
    if (!valid(handle) || !slots_[size_t(handle)].RExists) return -1;
    const ReglerStruct& r = slots_[size_t(handle)];
    return r.Vertikal ? r.RAktWert : 32767 - r.RAktWert;
}

void Grafik_FX::ReglerSetAdder(int handle, int wert) {
    if (valid(handle)) slots_[size_t(handle)].RAddWert = wert;
}

int Grafik_FX::ReglerClose(int handle) {
    if (!valid(handle)) return -1;
    // The slot is overwritten with a default ReglerStruct. The handle comes back even when the
    // slot was already empty.
    slots_[size_t(handle)] = ReglerStruct{};
    return handle;
}

void Grafik_FX::draw(int handle) {
    ReglerStruct& r = slots_[size_t(handle)];
    // The slider draws into ZielHDC if there is one, else into AusgabeHDC. With neither, nothing
    // is drawn.
    Image* dst = r.ZielHDC ? r.ZielHDC : r.AusgabeHDC;
    if (!dst) return;
    if (r.RHintergrundHDC)
        Blit(*dst, r.ZielXPos, r.ZielYPos, r.RHintergrundBreite, r.RHintergrundHoehe, *r.RHintergrundHDC,
             r.RHintergrundXPos, r.RHintergrundYPos);
    if (r.RKopfHDC)
        Blit(*dst, knobX(r), knobY(r), r.RKopfBreite, r.RKopfHoehe, *r.RKopfHDC, r.RKopfXPos, r.RKopfYPos);
    if (Invalidate) Invalidate({r.ZielXPos, r.ZielYPos, r.RHintergrundBreite, r.RHintergrundHoehe});
}

// The pop-up box holds the background with the knob at the start value under the press point.
void Grafik_FX::openQuick(int handle, int x, int y) {
    ReglerStruct& r = slots_[size_t(handle)];
    // The knob is centred on the press point. When the knob is narrower than the target less 2,
    // its x is held at most 0.6 of the target width minus 1.5 knob widths from the left. For
    // example, ZielXPos 100, ZielBreite 20 and a knob 6 wide give a limit of 103.
    int kx = rnd(x - r.RKopfBreite / 2.0);
    double limit = r.ZielXPos + 0.6 * r.ZielBreite - 1.5 * r.RKopfBreite;
    if (r.RKopfBreite < r.ZielBreite - 2 && kx > limit) kx = rnd(limit);
    int ky = rnd(y - r.RKopfHoehe / 2.0);
    // The knob's centre may not go below the target's bottom.
    if (ky + r.RKopfHoehe / 2.0 > r.ZielYPos + r.ZielHoehe) ky = r.ZielYPos + r.ZielHoehe - r.RKopfHoehe;
    int left = rnd(kx - (r.RHintergrundBreite / 2.0 - r.RKopfBreite / 2.0));
    // The background top is placed so that the knob at ky sits where RStartWert would put it: the
    // knob bottom is RStartWert/WertProPixel above the background's bottom.
    int t = rnd(ky + r.RKopfHoehe - r.RHintergrundHoehe + r.RStartWert / r.WertProPixel);
    if (!r.AusgabeHDC) return;
    Popup.X = left;
    // The pop-up is moved down by QAbstand and never above row 0.
    Popup.Y = std::max(0, t + QAbstand);
    Popup.Picture = Image(r.RHintergrundBreite, r.RHintergrundHoehe);
    if (r.RHintergrundHDC)
        Blit(Popup.Picture, 0, 0, r.RHintergrundBreite, r.RHintergrundHoehe, *r.RHintergrundHDC, r.RHintergrundXPos,
             r.RHintergrundYPos);
    if (r.RKopfHDC)
        Blit(Popup.Picture, kx - left, ky - t - QAbstand - 1, r.RKopfBreite, r.RKopfHoehe, *r.RKopfHDC, r.RKopfXPos,
             r.RKopfYPos);
    Popup.Shown = true;
    if (Invalidate) Invalidate({Popup.X, Popup.Y, Popup.Picture.w, Popup.Picture.h});
}

void Grafik_FX::redrawQuick(int handle) {
    ReglerStruct& r = slots_[size_t(handle)];
    // The knob stays anchored at the press point and the background is redrawn around it, all in
    // integer steps.
    int kx = r.MouseDownX - r.RKopfBreite / 2;
    if (kx + r.RKopfBreite / 2 > r.ZielXPos + r.ZielBreite) kx = rnd(r.ZielXPos + r.ZielBreite - 1.5 * r.RKopfBreite);
    int ky = r.MouseDownY - r.RKopfHoehe / 2;
    if (ky + r.RKopfHoehe / 2 > r.ZielYPos + r.ZielHoehe) ky = r.ZielYPos + r.ZielHoehe - r.RKopfHoehe;
    // w is the value step per pixel, rounded and at least 1. With w 328, a value 3280 above the
    // start puts the knob 10 pixels above ky.
    int w = std::max(1, rnd(r.WertProPixel));
    int bgLeft = kx + r.RKopfBreite / 2 - r.RHintergrundBreite / 2;
    int bgTop = ky + r.RKopfHoehe + r.RStartWert / w - r.RHintergrundHoehe;
    int knobTop = ky - (r.RAktWert - r.RStartWert) / w;
    Rect old{Popup.X, Popup.Y, Popup.Picture.w, Popup.Picture.h};
    Popup.X = bgLeft;
    Popup.Y = bgTop;
    Popup.Picture = Image(r.RHintergrundBreite, r.RHintergrundHoehe);
    if (r.RHintergrundHDC)
        Blit(Popup.Picture, 0, 0, r.RHintergrundBreite, r.RHintergrundHoehe, *r.RHintergrundHDC, r.RHintergrundXPos,
             r.RHintergrundYPos);
    if (r.RKopfHDC)
        Blit(Popup.Picture, kx - bgLeft, knobTop - bgTop, r.RKopfBreite, r.RKopfHoehe, *r.RKopfHDC, r.RKopfXPos,
             r.RKopfYPos);
    Popup.Shown = true;
    // Both the old and the new pop-up areas are invalidated, so the old spot is repainted.
    if (Invalidate) Invalidate(old.unite({Popup.X, Popup.Y, Popup.Picture.w, Popup.Picture.h}));
}

int Grafik_FX::MouseDown(int button, int, int x, int y) {
    if (button == 2) return -1;
    // The first existing, inactive slider whose click rectangle (edges included) holds the point
    // takes the press.
    for (int h = 0; h < kSliderSlots; ++h) {
        ReglerStruct& r = slots_[size_t(h)];
        if (!r.RExists || r.RActive) continue;
        if (x < r.XClickPos || x > r.XClickPos + r.ClickPosBreite || y < r.YClickPos || y > r.YClickPos + r.ClickPosHoehe)
            continue;
        // The value at the press is kept as the base for the drag in MouseMove.
        r.RStartWert = r.RAktWert;
        r.MouseDownX = x;
        r.MouseDownY = y;
        if (!r.FixFlag) {
            r.RActive = true;
            openQuick(h, x, y);
            return h;
        }
        int kx = knobX(r), ky = knobY(r);
        // A press on a fixed slider's knob starts a drag. A press anywhere else in the area moves
        // the knob one step.
        if (x >= kx && x <= kx + r.RKopfBreite && y >= ky && y <= ky + r.RKopfHoehe) {
            r.RActive = true;
            draw(h);
            return h;
        }
        // One step towards the press.
        int towards = r.Vertikal ? (y < ky ? 1 : y > ky ? -1 : 0) : (x < kx ? 1 : x > kx ? -1 : 0);
        // Vertical: a press below the knob gives -1 and the knob goes down. Horizontal: a press
        // left of the knob gives +1, which moves the knob left because knobX subtracts the value.
        // The step size is RAddWert.
        r.RAktWert = std::clamp(r.RAktWert + towards * r.RAddWert, 0, 32767);
        draw(h);
        return h;
    }
    return -1;
}

int Grafik_FX::MouseMove(int button, int, int x, int y) {
    int result = -1;
    for (int h = 0; h < kSliderSlots; ++h) {
        ReglerStruct& r = slots_[size_t(h)];
        if (!r.RExists || !r.RActive) continue;
        // With no button held, the first active slider is reported unchanged.
        if (button == 0) return h;
        // Pop-ups and vertical sliders follow upward motion. Fixed horizontal sliders follow
        // leftward motion, which raises the stored value and moves the knob left.
        double delta = (!r.FixFlag || r.Vertikal) ? (r.MouseDownY - y) : (r.MouseDownX - x);
        // For example, a start value of 1000 and a 10-pixel drag up with WertProPixel 327.67 gives
        // 4276.7, which rounds to 4277.
        r.RAktWert = std::clamp(rnd(r.RStartWert + delta * r.WertProPixel), 0, 32767);
        if (r.FixFlag) draw(h);
        else redrawQuick(h);
        result = h;
    }
    return result;
}

int Grafik_FX::MouseUp(int, int, int, int) {
    int result = -1;
    for (int h = 0; h < kSliderSlots; ++h) {
        ReglerStruct& r = slots_[size_t(h)];
        if (!r.RExists || !r.RActive) continue;
        // Release ends every active slider and hides the pop-up of a non-fixed one.
        r.RActive = false;
        if (!r.FixFlag && Popup.Shown) {
            Popup.Shown = false;
            if (Invalidate) Invalidate({Popup.X, Popup.Y, Popup.Picture.w, Popup.Picture.h});
        }
        result = h;
    }
    return result;
}

}  // namespace nubo

namespace nubo {

namespace {

constexpr uint32_t kSEBlack = 0xFF000000u, kSEWhite = 0xFFFFFFFFu;

// Half of every channel: the part of the block a cut takes away.
void dim(Image& frame, const Rect& r) {
    Rect c = r.intersect({0, 0, frame.w, frame.h});
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x) {
            uint32_t& v = frame.at(x, y);
            // Each channel is halved by shifting right and masking with 0x7F7F7F, so no bit
            // crosses into the next channel, and the top byte is forced back to 0xFF. For example,
            // 0xFF80C0FF becomes 0xFF40607F.
            v = 0xFF000000u | ((v >> 1) & 0x7F7F7Fu);
        }
}

}  // namespace

// Ticks become pixels at PixelProTakt per 128 ticks. s0 is the whole sample's left edge, so L
// equals ZielX when the editor opens. For example, with PixelProTakt 64, ZielX 116, AnfOffset 32,
// StartOffset 48, width 200 and EndOffset 16, s0 is 100, L is 124 and R is 292. lv runs from y at
// volume 32767 to y+h-2 at volume 0.
Grafik_FX::SEGeometry Grafik_FX::seGeometry() const {
    const SampleStruct& e = SE;
    double ppt = e.PixelProTakt / 128.0;
    int a = rnd(e.AnfOffset * ppt), b = rnd(e.StartOffset * ppt), c = rnd(e.EndOffset * ppt);
    SEGeometry g{};
    g.s0 = e.ZielX - a;
    g.L = g.s0 + b;
    g.R = g.s0 + e.SampleBreite - c;
    g.y = e.ZielY;
    g.h = e.SampleHoehe;
    g.lv = rnd(g.y + (g.h - 2) * (32767.0 - e.Volume) / 32767.0);
    g.hx = rnd(g.s0 + (g.R - g.L) / 2 - 4 + b);
    return g;
}

// Pixels to ticks, rounded, then to the sixteenth grid (halves upwards).
int Grafik_FX::snapTicks(double pixels) const {
    // For example, 10 pixels at PixelProTakt 64 give 20 ticks, then (20+4)&~7, which is 24.
    // Negative values become 0, and a PixelProTakt below 1 counts as 1.
    int ticks = rnd(pixels / std::max(1, SE.PixelProTakt) * 128.0);
    return (std::max(0, ticks) + 4) & ~7;
}

void Grafik_FX::SEEditInit(Image* sampleHDC, int zielX, int zielY, int sampleBreite, int sampleHoehe,
                           int pixelProTakt, int anfangsOffset, int endOffset, int volume, int bilschirmBreite,
                           Image* zielHDC, const Rect& clip) {
    // A zero width leaves the editor exactly as it was.
    if (sampleBreite == 0) return;
    SampleStruct& e = SE;
    e.SampleHDC = sampleHDC;
    e.ZielX = zielX;
    e.ZielY = zielY;
    e.SampleBreite = sampleBreite;
    e.SampleHoehe = sampleHoehe;
    e.PixelProTakt = pixelProTakt;
    // AnfOffset and AnfEndOffset keep the offsets at opening. seGeometry and the dimmed strips in
    // SEPaint measure from them.
    e.StartOffset = e.AnfOffset = anfangsOffset;
    e.EndOffset = e.AnfEndOffset = endOffset;
    e.Volume = std::clamp(volume, 0, 32767);
    e.BilschirmBreite = bilschirmBreite;
    e.ZielHDC = zielHDC;
    e.Clip = clip;
    e.VolumeProPixel = 32767.0 / std::max(1, sampleHoehe - 3);
    e.VolumeClickBreite = e.VolumeClickHoehe = 12;
    e.MarkClickBreite = 9;
    e.MarkClickHoehe = 7;
    e.Aktive = true;
    e.Clicked = kSENone;
    // Mode 2 also creates the volume handle slider.
    SEDraw(2);
}

void Grafik_FX::SEDraw(int iEnde) {
    SampleStruct& e = SE;
    // A block kSEMaxWidth wide or wider is neither drawn nor invalidated.
    if (e.SampleBreite == 0 || !e.Aktive || e.SampleBreite >= kSEMaxWidth) return;
    SEGeometry g = seGeometry();
    // Mode 1 only invalidates, so the area is repainted without the overlay.
    if (iEnde == 1) {
        // The invalidated area reaches 5 pixels past each end of the whole sample, 1 pixel above
        // it and 2 pixels below.
        if (Invalidate) Invalidate({g.s0 - 5, g.y - 1, e.SampleBreite + 10, g.h + 3});
        return;
    }
    // The overlay repaints what it draws; the picture must show again wherever a handle was.
    if (Invalidate) Invalidate({g.s0 - 5, g.y - 1, e.SampleBreite + 10, g.h + 3});
    // The press rectangles follow the current geometry, so SEMouseDown tests where the flags and
    // handle are now drawn.
    e.VolumeClickX = g.hx;
    e.VolumeClickY = g.lv - 4;
    e.LeftMarkClickX = g.L;
    e.LeftMarkClickY = g.y;
    e.RightMarkClickX = g.R - 9;
    e.RightMarkClickY = g.y + g.h - 7;
    if (iEnde == 2) {
        // The previous volume slider is closed first, so at most one slot holds it.
        if (SEQuickHandle >= 0) ReglerClose(SEQuickHandle);
        ReglerStruct q = SEQuickTemplate;
        q.FixFlag = false;
        q.ZielXPos = q.XClickPos = g.hx;
        q.ZielYPos = q.YClickPos = g.lv - 4;
        q.ZielBreite = q.ClickPosBreite = 6;
        q.ZielHoehe = q.ClickPosHoehe = 8;
        q.RAktWert = e.Volume;
        SEQuickHandle = ReglerInit(q);
    }
}

// Paints into the caller's frame without changing any state. It appends the painted area to drawn
// so the caller can present it.
void Grafik_FX::SEPaint(Image& frame, std::vector<Rect>& drawn) const {
    const SampleStruct& e = SE;
    if (e.SampleBreite == 0 || !e.Aktive || e.SampleBreite >= kSEMaxWidth) return;
    SEGeometry g = seGeometry();
    const int L = g.L, R = g.R, y = g.y, h = g.h, lv = g.lv;
    const Rect clip = e.Clip.intersect({0, 0, frame.w, frame.h});
    auto fill = [&](const Rect& r, uint32_t c) { Fill(frame, r, c, &clip); };
    auto px = [&](int x, int yy, uint32_t c) { SetPixel(frame, x, yy, c, &clip); };
    // What the picture still shows of the block as it was opened, where the cuts now take it away.
    int oldL = e.ZielX, oldR = g.s0 + e.SampleBreite - rnd(e.AnfEndOffset * e.PixelProTakt / 128.0);
    // Parts the cuts have removed since opening are dimmed, on either side.
    if (L > oldL) dim(frame, Rect{oldL, y, std::min(L, oldR) - oldL, h}.intersect(clip));
    if (R < oldR) dim(frame, Rect{std::max(R, oldL), y, oldR - std::max(R, oldL), h}.intersect(clip));
    // Edges.
    fill({L, y, 1, h}, kSEWhite);
    fill({L + 1, y, 2, h}, kSEBlack);
    fill({L + 3, y + 6, 1, h - 6}, kSEWhite);
    fill({R - 1, y, 1, h}, kSEWhite);
    fill({R - 3, y, 2, h}, kSEBlack);
    fill({R - 4, y, 1, h - 6}, kSEWhite);
    // Cut-start flag: a black triangle pointing right with a white outline on its right.
    for (int r = 0; r < 5; ++r) {
        // The rows are 2, 3, 4, 3 and 2 pixels long.
        int len = r <= 2 ? r + 2 : 6 - r;
        fill({L + 3, y + 1 + r, len, 1}, kSEBlack);
        px(L + 3 + len, y + 1 + r, kSEWhite);
    }
    // Cut-end flag: a black triangle pointing left with a white outline on its left.
    for (int r = 0; r < 5; ++r) {
        int len = r <= 2 ? r + 2 : 6 - r;
        fill({R - 2 - len, y + h - 6 + r, len, 1}, kSEBlack);
        px(R - 3 - len, y + h - 6 + r, kSEWhite);
    }
    // Volume line with a gap in the middle for the handle.
    int u = (R - L) / 2;
    fill({L + 2, lv, (R - L) - 4, 2}, kSEBlack);
    // The white line above is drawn only when the volume line is below the block's top. The line
    // below is drawn only when it still falls inside the block's height.
    if (lv > y) {
        fill({L + 4, lv - 1, u - 8, 1}, kSEWhite);
        fill({L + 3 + u, lv - 1, u - 6, 1}, kSEWhite);
    }
    if (lv - y + 2 < h) {
        fill({L + 4, lv + 2, u - 8, 1}, kSEWhite);
        fill({L + 3 + u, lv + 2, u - 6, 1}, kSEWhite);
    }
    // Volume handle: a triangle up above the line and one down below it, clipped to the block.
    Rect block = Rect{L, y, R - L, h}.intersect(clip);
    int cx = g.hx + 3;
    for (int r = 0; r < 5; ++r) {
        // half runs from 4 to 0, so the rows are 9, 7, 5, 3 and 1 pixels wide.
        int half = 4 - r;
        Fill(frame, {cx - half, lv - 1 - r, 2 * half + 1, 1}, kSEBlack, &block);
        SetPixel(frame, cx - half - 1, lv - 1 - r, kSEWhite, &block);
        SetPixel(frame, cx + half + 1, lv - 1 - r, kSEWhite, &block);
        Fill(frame, {cx - half, lv + 2 + r, 2 * half + 1, 1}, kSEBlack, &block);
        SetPixel(frame, cx - half - 1, lv + 2 + r, kSEWhite, &block);
        SetPixel(frame, cx + half + 1, lv + 2 + r, kSEWhite, &block);
    }
    // The reported area covers both the old and the new extents, with 1 pixel spare all round,
    // clipped.
    Rect all = Rect{std::min(L, oldL) - 1, y - 1, std::max(R, oldR) - std::min(L, oldL) + 2, h + 2}.intersect(clip);
    if (!all.empty()) drawn.push_back(all);
}

int Grafik_FX::SEMouseDown(int, int, int x, int y) {
    SampleStruct& e = SE;
    if (!e.Aktive || e.SampleBreite == 0) return kSENone;
    e.ClickedX = x;
    e.ClickedY = y;
    // The targets are tested in order: cut start, cut end, then volume; the first hit wins. The
    // cut-end test leaves out its left and right edges.
    if (x >= e.LeftMarkClickX && x <= e.LeftMarkClickX + e.MarkClickBreite && y >= e.LeftMarkClickY &&
        y <= e.LeftMarkClickY + e.MarkClickHoehe) {
        e.Clicked = kSECutStart;
        // The pointer's offset from the flag is kept so the flag does not jump on the first move.
        e.MouseDelta = x - e.LeftMarkClickX;
        return kSECutStart;
    }
    if (x > e.RightMarkClickX && x < e.RightMarkClickX + e.MarkClickBreite && y >= e.RightMarkClickY &&
        y <= e.RightMarkClickY + e.MarkClickHoehe) {
        e.Clicked = kSECutEnd;
        e.MouseDelta = e.RightMarkClickX - x;
        return kSECutEnd;
    }
    if (x >= e.VolumeClickX && x <= e.VolumeClickX + e.VolumeClickBreite && y >= e.VolumeClickY &&
        y <= e.VolumeClickY + e.VolumeClickHoehe) {
        e.Clicked = kSEVolume;
        return kSEVolume;
    }
    return kSENone;
}

bool Grafik_FX::SEMouseMove(int button, int, int x, int) {
    SampleStruct& e = SE;
    if (!e.Aktive || e.SampleBreite == 0) return false;
    // A move with no button ends any flag drag.
    if (button == 0) {
        e.Clicked = kSENone;
        return false;
    }
    if (!(button & 1)) return false;
    const double ppt = e.PixelProTakt / 128.0;
    const double A = e.AnfOffset * ppt;
    if (e.Clicked == kSECutStart) {
        // The flag's left edge keeps its distance to the pointer.
        double pixels = x - e.ZielX + A - e.MouseDelta;
        // The limit keeps the cut start at least 9 pixels left of the cut end.
        double limit = e.SampleBreite - e.EndOffset * ppt - 9;
        e.StartOffset = snapTicks(std::min(pixels, limit));
    } else if (e.Clicked == kSECutEnd) {
        // The flag's press rectangle ends 9 pixels left of the block's end, and keeps its distance
        // to the pointer: the block ends at x + MouseDelta + 9.
        double pixels = e.ZielX - A + e.SampleBreite - x - e.MouseDelta - 9;
        double limit = e.SampleBreite - e.StartOffset * ppt - 9;
        e.EndOffset = snapTicks(std::min(pixels, limit));
    } else {
        return false;
    }
    e.ClickedX = x;
    // Mode 0 repaints and moves the press rectangles but keeps the volume slider as it is.
    SEDraw(0);
    return true;
}

int Grafik_FX::SEMouseUp(int, int, int, int) {
    SE.Clicked = kSENone;
    // The result is -1 while the editor is active, 0 otherwise.
    return SE.Aktive ? -1 : 0;
}

void Grafik_FX::SEClose() {
    if (!SE.Aktive) return;
    // The area is invalidated while the width is still set, because SEDraw returns early once the
    // width is 0.
    SEDraw(1);
    SE.SampleBreite = 0;
    SE.Aktive = false;
    SE.Clicked = kSENone;
    if (SEQuickHandle >= 0) ReglerClose(SEQuickHandle);
    SEQuickHandle = -1;
}

}  // namespace nubo
