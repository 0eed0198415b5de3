/*
 * Software drawing for the animation phases, the level meters and the intro, all producing opaque
 * 0xFFRRGGBB pixels. GFX_AnimationPhase is the shared step: it clips a copy between two places of
 * a source picture and a target, then blends them by a percentage. The intro reuses it to fade
 * each key between its looks before blitting into the window set by GFX_SetActiveWindow. Meters
 * keep their rectangle and peak between calls, so each GFX_VolBarDraw is one frame.
 */
#include "engine/gfx/soft_graphics.h"

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {

// Red and blue are weighed in one multiply and green in another; a channel times at most 256 stays
// clear of the next channel's byte, so the masks split them again. t=0 gives a, t=256 gives b, and
// t=128 between black and white gives 0x7F per channel.
inline uint32_t mixPixel(uint32_t a, uint32_t b, int t) {  // t/256 of b over a
    uint32_t rb = ((a & 0xFF00FFu) * uint32_t(256 - t) + (b & 0xFF00FFu) * uint32_t(t)) >> 8;
    uint32_t g = ((a & 0x00FF00u) * uint32_t(256 - t) + (b & 0x00FF00u) * uint32_t(t)) >> 8;
    return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

// Clips a copy of w x h from two source places to dst; returns false when nothing is left.
bool clipCopy(const Image& dst, const Image& src, int& x, int& y, int& w, int& h, int& tx, int& ty, int& fx,
              int& fy) {
    // Trims one axis: a negative start shortens the length by the overhang and moves both linked
    // coordinates forward as much, keeping all three aligned; x=-3, w=10 gives x=0, w=7, and tx,
    // fx move 3.
    auto cut = [&](int& pos, int& len, int limit, std::initializer_list<int*> others) {
        if (pos < 0) {
            len += pos;
            for (int* o : others) *o -= pos;
            pos = 0;
        }
        if (pos + len > limit) len = limit - pos;
    };
    cut(x, w, src.w, {&tx, &fx});
    cut(fx, w, src.w, {&tx, &x});
    cut(tx, w, dst.w, {&x, &fx});
    cut(y, h, src.h, {&ty, &fy});
    cut(fy, h, src.h, {&ty, &y});
    cut(ty, h, dst.h, {&y, &fy});
    return w > 0 && h > 0;
}

}  // namespace

int SoftGraphics::GFX_AnimationSwapInit(int w, int h) {
    swapArea_ = Image(w, h);
    return 1;
}

void SoftGraphics::GFX_AnimationPhase(Image& dst, const Image& picture, int x, int y, int w, int h, int targetX,
                                      int targetY, int fromX, int fromY, int percent) {
    if (!clipCopy(dst, picture, x, y, w, h, targetX, targetY, fromX, fromY)) return;
    // percent 50 gives t=128; the ends 0 and 256 are copied without mixing.
    int t = std::clamp(percent, 0, 100) * 256 / 100;
    bool viaSwap = swapArea_.w >= w && swapArea_.h >= h;
    for (int row = 0; row < h; ++row) {
        const uint32_t* a = &picture.px[size_t(y + row) * size_t(picture.w) + size_t(x)];
        const uint32_t* b = &picture.px[size_t(fromY + row) * size_t(picture.w) + size_t(fromX)];
        uint32_t* out = viaSwap ? &swapArea_.px[size_t(row) * size_t(swapArea_.w)]
                                : &dst.px[size_t(targetY + row) * size_t(dst.w) + size_t(targetX)];
        if (t == 0) std::copy(a, a + w, out);
        else if (t == 256) std::copy(b, b + w, out);
        else for (int i = 0; i < w; ++i) out[i] = mixPixel(a[i], b[i], t);
        if (viaSwap) std::copy(out, out + w, &dst.px[size_t(targetY + row) * size_t(dst.w) + size_t(targetX)]);
    }
}

int SoftGraphics::GFX_VolBarInit(int x, int y, int w, int h) {
    meters_.push_back({{x, y, w, h}});
    return int(meters_.size()) - 1;
}

void SoftGraphics::GFX_VolBarDraw(int meter, int level, Image& dst) {
    if (meter < 0 || size_t(meter) >= meters_.size()) return;
    Meter& m = meters_[size_t(meter)];
    const Rect& r = m.r;
    if (r.empty()) return;
    bool vertical = r.h >= r.w;
    int length = vertical ? r.h : r.w;
    // Decibels from -48 to 0 over the meter's length.
    double v = std::clamp(level, 1, 32767) / 32767.0;
    double db = 20 * std::log10(v);
    // Example: level 8192 is about -12 dB, (-12+48)/48 = 0.75, so a meter 100 long lights 75
    // pixels; level 1 lights none.
    int lit = int(std::lround(std::clamp((db + 48) / 48, 0.0, 1.0) * length));
    // A new peak jumps up and holds for 30 draws, then falls a sixtieth of the length per draw (at
    // least 1), never below the lit part.
    if (lit >= m.peak) {
        m.peak = lit;
        m.peakHold = 30;
    } else if (m.peakHold > 0) {
        --m.peakHold;
    } else {
        m.peak = std::max(lit, m.peak - std::max(1, length / 60));
    }
    // Segments are the meter's thickness long, capped at a 24th of its length, at least 3; length
    // 240 and thickness 12 give 10, so every 10th pixel is a dark gap.
    int segment = std::max(3, std::min(vertical ? r.w : r.h, length / 24));
    for (int i = 0; i < length; ++i) {
        double pos = double(i) / length;  // 0 at the quiet end
        bool gap = (i % segment) == segment - 1;
        uint32_t on = pos > 0.88 ? 0xFFFF4B55u : pos > 0.7 ? 0xFFFFB020u : 0xFF3DDC84u;
        uint32_t dim = pos > 0.88 ? 0xFF3A1A1Eu : pos > 0.7 ? 0xFF3A2E14u : 0xFF15301Fu;
        uint32_t c = gap ? 0xFF0A0C10u : (i < lit ? on : dim);
        // The peak mark is the two pixels just below the peak, shown only once it passes 2.
        if (!gap && i >= m.peak - 2 && i < m.peak && m.peak > 2) c = 0xFFF4F7FAu;
        if (vertical) Fill(dst, {r.x, r.y + r.h - 1 - i, r.w, 1}, c);
        else Fill(dst, {r.x + i, r.y, 1, r.h}, c);
    }
}

void SoftGraphics::GFX_IntroSetKey(const std::string& key, int x, int y, const int values[8]) {
    IntroKey k;
    k.name = key;
    k.x = x;
    k.y = y;
    std::copy(values, values + 8, k.v);
    // A key set again keeps its place, and that place decides the beat it appears on.
    for (IntroKey& old : introKeys_) {
        if (old.name == key) {  // the second reading of the pages brings the final coordinates
            old = k;
            return;
        }
    }
    introKeys_.push_back(k);
}

// Only the pointers are kept, so both pictures must stay alive until GFX_IntroClose; the
// background is drawn again and the closing fade restarts.
void SoftGraphics::GFX_IntroSetPictures(const Image* background, const Image* looks, int originX, int originY) {
    introBackground_ = background;
    introLooks_ = looks;
    introOriginX_ = originX;
    introOriginY_ = originY;
    introBackgroundDrawn_ = false;
    introFadeStep_ = 0;
}

// appear 0..1: from the alternate (dark) look to the passive one; glow 0..1 towards the active look.
void SoftGraphics::drawIntroKey(const IntroKey& k, double appear, double glow) {
    if (!window_ || !introLooks_) return;
    const int* v = k.v;
    int w = v[0], h = v[1];
    Image tmp(w, h);
    GFX_AnimationPhase(tmp, *introLooks_, v[6], v[7], w, h, 0, 0, v[2], v[3], int(std::lround(appear * 100)));
    if (glow > 0) {
        Image lit(w, h);
        GFX_AnimationPhase(lit, *introLooks_, v[2], v[3], w, h, 0, 0, v[4], v[5], int(std::lround(glow * 100)));
        if (appear >= 1) tmp = lit;
    }
    Blit(*window_, k.x, k.y, w, h, tmp, 0, 0);
}

int SoftGraphics::GFX_IntroRefresh(int64_t time) {
    if (!window_) return 0;
    // Calls 1 to 12 each mix 48/256 black into every pixel, leaving about 8% of the brightness;
    // the 13th returns 0.
    if (time < 0) {
        // The closing fade: darken the window a step at a time.
        if (introFadeStep_ >= 12) return 0;
        ++introFadeStep_;
        for (uint32_t& px : window_->px) px = mixPixel(px, 0xFF000000u, 48);
        return 1;
    }
    if (introBackground_ && !introBackgroundDrawn_) {
        Blit(*window_, introOriginX_, introOriginY_, introBackground_->w, introBackground_->h, *introBackground_, 0, 0);
        introBackgroundDrawn_ = true;
    }
    // One key after another on the beat of a 140 bpm bar: 428 ms per beat.
    const double beat = 60000.0 / 140.0;
    for (size_t i = 0; i < introKeys_.size(); ++i) {
        // Key 2 starts at about 1457 ms and has fully appeared two beats later, at about 2314 ms.
        double start = 600 + double(i) * beat;
        double appear = std::clamp((double(time) - start) / (2 * beat), 0.0, 1.0);
        double phase = std::fmod(std::max(0.0, double(time) - start), beat) / beat;
        // A full key glows at each beat's start and is dark again after 40% of it, about 171 ms.
        double glow = appear >= 1 ? std::max(0.0, 1 - phase * 2.5) : 0.0;
        drawIntroKey(introKeys_[i], appear, glow);
    }
    return 1;
}

void SoftGraphics::GFX_IntroClose() {
    introBackground_ = nullptr;
    introLooks_ = nullptr;
    introKeys_.clear();
}

}  // namespace nubo
