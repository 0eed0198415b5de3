#include "engine/ui/grafik_fx.h"

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {

int rnd(double v) { return int(std::nearbyint(v)); }

bool valid(int handle) { return handle >= 0 && handle < kSliderSlots; }

}  // namespace

int Grafik_FX::knobX(const ReglerStruct& r) const {
    if (r.Vertikal) return r.ZielXPos;
    return rnd(r.ZielXPos + r.RHintergrundBreite - r.RKopfBreite - r.RAktWert / r.WertProPixel);
}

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
    r.Vertikal = r.ReglerDY >= r.ReglerDX;
    // In 64 bits: sizes from a damaged page file may lie at the ends of the int range.
    int64_t range = r.Vertikal ? int64_t(r.ReglerDY) - r.RKopfHoehe : int64_t(r.ReglerDX) - r.RKopfBreite;
    r.WertProPixel = 32767.0 / double(std::max<int64_t>(1, range));
    r.RExists = true;
    if (!r.FixFlag) return h;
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
    if (r.FixFlag) draw(handle);
    else if (Popup.Shown) openQuick(handle, 0, 0);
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
    slots_[size_t(handle)] = ReglerStruct{};
    return handle;
}

void Grafik_FX::draw(int handle) {
    ReglerStruct& r = slots_[size_t(handle)];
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
    int kx = rnd(x - r.RKopfBreite / 2.0);
    double limit = r.ZielXPos + 0.6 * r.ZielBreite - 1.5 * r.RKopfBreite;
    if (r.RKopfBreite < r.ZielBreite - 2 && kx > limit) kx = rnd(limit);
    int ky = rnd(y - r.RKopfHoehe / 2.0);
    if (ky + r.RKopfHoehe / 2.0 > r.ZielYPos + r.ZielHoehe) ky = r.ZielYPos + r.ZielHoehe - r.RKopfHoehe;
    int left = rnd(kx - (r.RHintergrundBreite / 2.0 - r.RKopfBreite / 2.0));
    int t = rnd(ky + r.RKopfHoehe - r.RHintergrundHoehe + r.RStartWert / r.WertProPixel);
    if (!r.AusgabeHDC) return;
    Popup.X = left;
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
    int kx = r.MouseDownX - r.RKopfBreite / 2;
    if (kx + r.RKopfBreite / 2 > r.ZielXPos + r.ZielBreite) kx = rnd(r.ZielXPos + r.ZielBreite - 1.5 * r.RKopfBreite);
    int ky = r.MouseDownY - r.RKopfHoehe / 2;
    if (ky + r.RKopfHoehe / 2 > r.ZielYPos + r.ZielHoehe) ky = r.ZielYPos + r.ZielHoehe - r.RKopfHoehe;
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
    if (Invalidate) Invalidate(old.unite({Popup.X, Popup.Y, Popup.Picture.w, Popup.Picture.h}));
}

int Grafik_FX::MouseDown(int button, int, int x, int y) {
    if (button == 2) return -1;
    for (int h = 0; h < kSliderSlots; ++h) {
        ReglerStruct& r = slots_[size_t(h)];
        if (!r.RExists || r.RActive) continue;
        if (x < r.XClickPos || x > r.XClickPos + r.ClickPosBreite || y < r.YClickPos || y > r.YClickPos + r.ClickPosHoehe)
            continue;
        r.RStartWert = r.RAktWert;
        r.MouseDownX = x;
        r.MouseDownY = y;
        if (!r.FixFlag) {
            r.RActive = true;
            openQuick(h, x, y);
            return h;
        }
        int kx = knobX(r), ky = knobY(r);
        if (x >= kx && x <= kx + r.RKopfBreite && y >= ky && y <= ky + r.RKopfHoehe) {
            r.RActive = true;
            draw(h);
            return h;
        }
        // One step towards the press.
        int towards = r.Vertikal ? (y < ky ? 1 : y > ky ? -1 : 0) : (x < kx ? 1 : x > kx ? -1 : 0);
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
        if (button == 0) return h;
        double delta = (!r.FixFlag || r.Vertikal) ? (r.MouseDownY - y) : (r.MouseDownX - x);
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
