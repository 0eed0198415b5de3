// Sample blocks: one placed sample drawn at the left edge of an off-screen surface one track high,
// from its sound group's texture, with its two name lines. The arrangement and the browser copy
// blocks out of this surface.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/picture_file.h"
#include "engine/gfx/soft_graphics.h"

namespace nubo {

namespace {

// The sound-group colours, for textures made here when the texture files are missing.
constexpr uint32_t kGroupColours[12] = {0xE5484D, 0xF08C2E, 0xE8C547, 0x46C37B, 0x2FBFB1, 0x33A9E0,
                                        0x5B7CF0, 0x9466E8, 0xD35AD6, 0xEF6FA0, 0xA3D23A, 0x8FA3B8};

uint32_t scale(uint32_t c, double f, double add) {
    auto ch = [&](int shift) {
        double v = ((c >> shift) & 0xFF) * f + add * 255;
        return uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

uint32_t blend(uint32_t a, uint32_t b, int t) {  // t/256 of b over a
    uint32_t rb = ((a & 0xFF00FFu) * uint32_t(256 - t) + (b & 0xFF00FFu) * uint32_t(t)) >> 8;
    uint32_t g = ((a & 0x00FF00u) * uint32_t(256 - t) + (b & 0x00FF00u) * uint32_t(t)) >> 8;
    return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0x00FF00u);
}

// A plain gradient per group, stacked, as the texture files hold them.
Image fallbackTexture(bool selected) {
    const int w = 64, band = 32;
    Image img(w, band * 12);
    for (int g = 0; g < 12; ++g)
        for (int y = 0; y < band; ++y) {
            double t = double(y) / (band - 1);
            uint32_t c = selected ? scale(kGroupColours[g], 0.6 + 0.4 * (1 - t), 0.4 * (1 - t))
                                  : scale(kGroupColours[g], 1.0 - 0.45 * t, 0);
            for (int x = 0; x < w; ++x) img.at(x, g * band + y) = c;
        }
    return img;
}

}  // namespace

Image* SoftGraphics::GFX_SampleInit(int trackHeight, int width, int barWidth, int, int, const std::string&,
                                    int fontSize) {
    sampleSurface_ = Image(std::max(1, width), std::max(1, trackHeight));
    if (barWidth > 0) barWidth_ = barWidth;
    if (fontSize > 0 && lineHeight_ == 0) lineHeight_ = fontSize;
    for (TextureSet& t : textureSets_) buildTiles(t.tiles, t.texture, t.texture2, t.count);
    return &sampleSurface_;
}

int SoftGraphics::GFX_SampleAddTexturePair(const std::string& texture, const std::string& texture2,
                                           const std::string&, int count, int, int) {
    TextureSet t;
    t.count = std::clamp(count, 1, 12);
    t.texture = ReadPicture(texture);
    t.texture2 = ReadPicture(texture2);
    if (!t.texture.valid() || t.texture.h < t.count) t.texture = fallbackTexture(false), t.count = 12;
    if (!t.texture2.valid() || t.texture2.h < t.count) t.texture2 = fallbackTexture(true);
    buildTiles(t.tiles, t.texture, t.texture2, t.count);
    textureSets_.push_back(std::move(t));
    return int(textureSets_.size()) - 1;
}

void SoftGraphics::buildTiles(GroupTiles& t, const Image& tex, const Image& tex2, int count) {
    const int tw = std::max(1, 8 * barWidth_), th = sampleSurface_.h;
    t.plain.assign(size_t(count), Image());
    t.selected.assign(size_t(count), Image());
    for (int sel = 0; sel < 2; ++sel) {
        const Image& src = sel ? tex2 : tex;
        int band = src.h / count;
        for (int g = 0; g < count; ++g) {
            Image tile(tw, th);
            for (int y = 0; y < th; ++y) {
                // Vertical: linear between the two nearest texture rows, so small tracks stay smooth.
                double fy = (y + 0.5) * band / th - 0.5;
                int y0 = std::clamp(int(std::floor(fy)), 0, band - 1), y1 = std::min(y0 + 1, band - 1);
                int wy = int(std::clamp(fy - std::floor(fy), 0.0, 1.0) * 256);
                for (int x = 0; x < tw; ++x) {
                    int sx = int(int64_t(x) * src.w / tw);
                    tile.at(x, y) = blend(src.at(sx, g * band + y0), src.at(sx, g * band + y1), wy);
                }
            }
            (sel ? t.selected : t.plain)[size_t(g)] = std::move(tile);
        }
    }
}

void SoftGraphics::GFX_SampleSetTextPainter(TextPainter painter, int lineHeight) {
    textPainter_ = std::move(painter);
    if (lineHeight > 0) lineHeight_ = lineHeight;
}

void SoftGraphics::GFX_SampleZeichne(int set, int group, int pixelWidth, const std::string& name,
                                     const std::string& name2, int, int) {
    drawBlock(set, group, pixelWidth, name, name2, false);
}

void SoftGraphics::GFX_SampleZeichneSel(int set, int group, int pixelWidth, const std::string& name,
                                        const std::string& name2, int, int) {
    drawBlock(set, group, pixelWidth, name, name2, true);
}

void SoftGraphics::GFX_SampleClose() {
    sampleSurface_ = Image();
    textureSets_.clear();
}

void SoftGraphics::drawBlock(int set, int group, int pixelWidth, const std::string& name, const std::string& name2,
                             bool sel) {
    Image& s = sampleSurface_;
    if (!s.valid() || set < 0 || set >= int(textureSets_.size())) return;
    const GroupTiles& tiles = textureSets_[size_t(set)].tiles;
    if (group < 0 || group >= int(tiles.plain.size())) return;
    const Image& tile = (sel ? tiles.selected : tiles.plain)[size_t(group)];
    if (tile.h != s.h || tile.w < 1) return;
    const int w = std::min(pixelWidth, s.w), h = s.h;
    if (w < 1) return;

    // The texture, repeated every tile width from the block's start.
    for (int y = 0; y < h; ++y) {
        uint32_t* row = &s.px[size_t(y) * size_t(s.w)];
        const uint32_t* src = &tile.px[size_t(y) * size_t(tile.w)];
        for (int x = 0; x < w; x += tile.w) std::memcpy(row + x, src, size_t(std::min(tile.w, w - x)) * 4);
    }
    // Edges: a dark line closes the block at both ends so neighbours stay apart; the selected look
    // gets a light frame all round.
    const uint32_t edge = sel ? 0xFFF4F7FAu : 0xFF0E1014u;
    for (int y = 0; y < h; ++y) {
        s.at(0, y) = blend(s.at(0, y), edge, sel ? 256 : 200);
        s.at(w - 1, y) = blend(s.at(w - 1, y), edge, sel ? 256 : 200);
    }
    if (sel)
        for (int x = 0; x < w; ++x) {
            s.at(x, 0) = edge;
            s.at(x, h - 1) = edge;
        }

    // The two name lines; a track too low for two gets both names on one line, so loops that
    // share their first name (the same beat in other kits) stay apart.
    if (!textPainter_ || w < 8) return;
    int lh = lineHeight_ > 0 ? lineHeight_ : std::max(8, h * 2 / 5);
    Rect clip{2, 1, w - 5, h - 2};
    auto line = [&](int y, const std::string& text) {
        if (text.empty()) return;
        if (!sel && lh >= 11) textPainter_(s, 5, y + 1, text, 0xFF000000u, clip);  // shadow, unless too small
        textPainter_(s, 4, y, text, sel ? 0xFF101418u : 0xFFF4F7FAu, clip);
    };
    if (h >= 2 * lh + 2) {
        int top = (h - 2 * lh) / 2;
        line(top, name);
        line(top + lh, name2);
    } else {
        line((h - lh) / 2, name2.empty() ? name : name.empty() ? name2 : name + " / " + name2);
    }
}

}  // namespace nubo
