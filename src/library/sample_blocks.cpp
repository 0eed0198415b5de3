#include "library/sample_blocks.h"

#include <algorithm>
#include <string>

#include "platform/image.h"
#include "program/program.h"
#include "screen/name_lines.h"

namespace nubo {

namespace {

// A path in the second line (a take's file, an import's folder) shows as its folder's name where
// the whole path would run past the block's text room (4 pixels in, 3 before the right edge).
std::string shownName2(Program& p, int sample) {
    const SampleTable& st = p.library.Samples;
    const ViewGeometry& v = p.arrangement.View;
    const std::string& name = st.Name[size_t(sample)];
    const int surface = v.BlockSurface && v.BlockSurface->valid() ? v.BlockSurface->w : st.PixelWidth[size_t(sample)];
    const int room = std::min(int(st.PixelWidth[size_t(sample)]), surface) - 7;
    return FittedNameLine(st.Name2[size_t(sample)], [&](const std::string& line) {
        int lineHeight = 0;
        const FontSpec font = BlockFont(p, &lineHeight);
        // Tracks too low for two lines show both names on one.
        const bool oneLine = p.screen.TrackHeight < 2 * lineHeight + 2 && !name.empty();
        return p.platform.MeasureText(oneLine ? name + " / " + line : line, font) <= room;
    });
}

}  // namespace

FontSpec BlockFont(Program& p, int* lineHeight) {
    const Screen& s = p.screen;
    FontSpec font{"Liberation Sans", std::max(8, s.TrackHeight * 2 / 5)};
    if (p.start.LayoutIndex >= 0 && p.start.LayoutIndex < kFontIndexes) {
        const FontRecord& r = s.FontTable[3][size_t(p.start.LayoutIndex)];
        if (!r.Name.empty()) font.name = r.Name;
        if (r.Size > 0) font.size = r.Size;
        font.bold = r.Bold;
    }
    // Two lines must fit the track: a font too large for it is made smaller.
    int h = 0;
    p.platform.MeasureText("Ag", font, &h);
    while (font.size > 7 && h * 2 > s.TrackHeight - 2) {
        --font.size;
        p.platform.MeasureText("Ag", font, &h);
    }
    if (lineHeight) *lineHeight = h > 0 ? h : font.size;
    return font;
}

void SampleToHdc(Program& p, int sample, bool selected) {
    ViewGeometry& v = p.arrangement.View;
    if (sample == v.LastBlockSample && int(selected) == v.LastBlockSelected) return;
    v.LastBlockSample = sample;
    v.LastBlockSelected = selected;
    if (sample < 0 || sample >= kSampleSlots) return;
    const SampleTable& st = p.library.Samples;
    int group = st.SoundGroup[size_t(sample)];
    if (group < 1 || group > 18) return;
    if (group > 12) group -= 12;  // groups 13..18 share the first textures rather than show a stale block
    const std::string name2 = shownName2(p, sample);
    if (selected)
        p.gfx.GFX_SampleZeichneSel(v.TextureSet, group - 1, st.PixelWidth[size_t(sample)], st.Name[size_t(sample)],
                                   name2, 0, 0);
    else
        p.gfx.GFX_SampleZeichne(v.TextureSet, group - 1, st.PixelWidth[size_t(sample)], st.Name[size_t(sample)],
                                name2, 0, 0);
}

void BlockPicture(Program& p, int sample, bool selected, int width, Image& out) {
    const ViewGeometry& v = p.arrangement.View;
    SampleToHdc(p, sample, selected);
    out = Image(std::max(1, width), std::max(1, v.TrackHeight));
    const Image* s = v.BlockSurface;
    if (!s || !s->valid()) return;
    const int period = std::max(1, 8 * v.PixelsPerBar);
    for (int x = 0; x < out.w;) {
        int src = x;
        if (src >= s->w) src -= ((src - s->w) / period + 1) * period;  // the texture repeats
        if (src < 0) break;
        int run = std::min(out.w - x, s->w - src);
        Blit(out, x, 0, run, out.h, *s, src, 0);
        x += run;
    }
}

}  // namespace nubo
