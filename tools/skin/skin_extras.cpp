// The pictures beside the scenes: knobs, the quick-slider strip, logos, the information picture,
// the recording bar, cursors, block textures and the palette.
#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/picture_file.h"
#include "skin.h"

namespace skin {

namespace {

// Sets a vertical gradient from a at y0 to b at y1 as the source; the pattern can be released at
// once because the context keeps its own reference to it.
void vgrad(cairo_t* cr, double y0, double y1, Rgb a, Rgb b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Scales design units to whole pixels, never fewer than one: with f = 0.625, 60 units give
// lround(37.5) = 38, and 0.4 units at f = 0.5 round to 0 and are raised to 1.
int px(double units, double f) { return std::max(1, int(std::lround(units * f))); }

// A dark ground shows at the rounded corners, a grey gradient body gets a one-pixel outline on
// pixel centres, and a grip bar crosses the middle, horizontal on a vertical knob and vertical
// otherwise.
void knob(const Set& set, const std::string& name, double wu, double hu, bool vertical, Rgb grip) {
    int w = px(wu, set.f), h = px(hu, set.f);
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    SetColour(cr, Hex(0x0A0C10));
    cairo_paint(cr);
    RoundRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) * 0.2);
    vgrad(cr, 0, h, Hex(0xDCE2EA), Hex(0x7D8896));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x3A4250));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    SetColour(cr, grip);
    // The bar is max(2, 2f) thick, starts max(1, f) before the middle and leaves 2 pixels at each
    // end; with h = 22 and f = 0.5 it covers rows 10 and 11.
    if (vertical) cairo_rectangle(cr, 2, std::floor(h / 2.0) - std::max(1.0, set.f), w - 4, std::max(2.0, 2 * set.f));
    else cairo_rectangle(cr, std::floor(w / 2.0) - std::max(1.0, set.f), 2, std::max(2.0, 2 * set.f), h - 4);
    cairo_fill(cr);
    WritePicture(set.dir + name + set.letter + nubo::kPackedExtension, c);
}

void logo(const Set& set) {
    int w = px(520, set.f), h = px(240, set.f);
    // The mask is ANDed onto the screen (black where the logo goes), the logo ORed over it.
    Canvas mask(w, h), pic(w, h);
    SetColour(mask.cr, Hex(0xFFFFFF));
    cairo_paint(mask.cr);
    SetColour(pic.cr, Hex(0x000000));
    cairo_paint(pic.cr);
    // Pass 0 draws the mask and pass 1 the picture with the same text geometry, so the black mask
    // shapes cover the pixels the picture colours; in the mask, both lines are black.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_t* cr = pass == 0 ? mask.cr : pic.cr;
        Rgb c = pass == 0 ? Hex(0x000000) : Hex(0x27C4F5);
        CentredText(cr, "nubo", 0, 0, w, h * 0.8, 150 * set.f, true, c);
        CentredText(cr, "LOOP STUDIO", 0, h * 0.68, w, h * 0.25, 26 * set.f, false, pass == 0 ? c : Hex(0xC9D1DC));
    }
    WritePicture(set.dir + "nubo34" + set.letter + nubo::kPackedExtension, pic);
    WritePicture(set.dir + "nubo35" + set.letter + nubo::kPackedExtension, mask);
}

// A dark gradient ground, a rounded accent border at least one pixel wide, and two centred text
// lines placed in scaled units.
void info(const Set& set) {
    int w = px(640, set.f), h = px(400, set.f);
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    vgrad(cr, 0, h, Hex(0x1F2530), Hex(0x101318));
    cairo_paint(cr);
    RoundRect(cr, 1.5, 1.5, w - 3, h - 3, 10 * set.f);
    SetColour(cr, Hex(0x27C4F5));
    cairo_set_line_width(cr, std::max(1.0, 2 * set.f));
    cairo_stroke(cr);
    CentredText(cr, "nubo", 0, 20 * set.f, w, 110 * set.f, 90 * set.f, true, Hex(0x27C4F5));
    CentredText(cr, "loop-based music construction", 0, 125 * set.f, w, 30 * set.f, 18 * set.f, false, Hex(0xC9D1DC));
    WritePicture(set.dir + "nubo50" + set.letter + nubo::kPackedExtension, c);
}

// A groove 2 pixels wide is centred across the strip and inset 4 units at top and bottom, inside a
// one-pixel accent frame.
void quickStrip(const Set& set) {
    int w = px(28, set.f), h = px(150, set.f);
    Canvas c(w, h);
    cairo_t* cr = c.cr;
    vgrad(cr, 0, h, Hex(0x2A303A), Hex(0x1A1E25));
    cairo_paint(cr);
    cairo_rectangle(cr, std::floor(w / 2.0) - 1, 4 * set.f, 2, h - 8 * set.f);
    SetColour(cr, Hex(0x000000));
    cairo_fill(cr);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    SetColour(cr, Hex(0x27C4F5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    WritePicture(set.dir + "nubo22" + set.letter + nubo::kPackedExtension, c);
}

// One pixel per palette index i, at column i % 16 and row i / 16; this picture keeps its size
// whatever the set's factor.
void palettePicture(const Set& set) {
    Canvas c(16, 16);
    for (int i = 0; i < 256; ++i) {
        // The first 12 entries are group colours 1 to 12; every later index is read in base 6 as
        // red, green and blue levels in fifths, so i = 13 gives (1/5, 2/5, 0).
        Rgb col = i < 12 ? GroupColour(i + 1) : Rgb{(i % 6) / 5.0, ((i / 6) % 6) / 5.0, ((i / 36) % 6) / 5.0};
        SetColour(c.cr, col);
        cairo_rectangle(c.cr, i % 16, i / 16, 1, 1);
        cairo_fill(c.cr);
    }
    WritePicture(set.dir + "dfarben" + set.letter + nubo::kPackedExtension, c);
}

void recordingBar(const Set& set) {
    // The bar is as tall as the layout's track rows, at least one pixel, and gets a
    // half-transparent white line down its left column.
    int w = px(12, set.f), h = std::max(1, set.screen.TrackHeight);
    Canvas c(w, h);
    vgrad(c.cr, 0, h, Hex(0xFF6A72), Hex(0xB0202A));
    cairo_paint(c.cr);
    SetColour(c.cr, Hex(0xFFFFFF), 0.5);
    cairo_rectangle(c.cr, 0, 0, 1, h);
    cairo_fill(c.cr);
    WritePicture(set.dir + "recsel" + set.letter + nubo::kPackedExtension, c);
}

// A Windows cursor file: one 32 x 32 image of 32-bit colour with its AND mask.
std::vector<uint8_t> cursorFile(const std::vector<uint32_t>& argb, int hotX, int hotY) {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // The one image holds a 40-byte bitmap header, 32 x 32 pixels of 4 bytes and 32 mask rows of 4
    // bytes, 4264 bytes in all.
    const uint32_t imageBytes = 40 + 32 * 32 * 4 + 32 * 4;
    // The file header is reserved zero, type 2 for a cursor, and one image; the 32 x 32 directory
    // entry follows.
    u16(0); u16(2); u16(1);
    out.push_back(32); out.push_back(32); out.push_back(0); out.push_back(0);
    // In a cursor entry, the hotspot takes the place of planes and bit count; the image starts at
    // byte 22, after the 6-byte header and the 16-byte entry.
    u16(uint32_t(hotX)); u16(uint32_t(hotY)); u32(imageBytes); u32(22);
    // The height is 64 because the colour image and the mask are counted together; one plane, 32
    // bits per pixel, no compression.
    u32(40); u32(32); u32(64); u16(1); u16(32); u32(0); u32(32 * 32 * 4); u32(0); u32(0); u32(0); u32(0);
    // Rows are written bottom-up, as bitmaps store them; argb must hold 1024 pixels, row-major
    // from the top.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x) u32(argb[size_t(y * 32 + x)]);
    for (int y = 31; y >= 0; --y) {
        uint32_t bits = 0;
        for (int x = 0; x < 32; ++x)
            if ((argb[size_t(y * 32 + x)] >> 24) == 0) bits |= 1u << (31 - x);
        out.push_back(uint8_t(bits >> 24)); out.push_back(uint8_t(bits >> 16));
        out.push_back(uint8_t(bits >> 8)); out.push_back(uint8_t(bits));
    }
    return out;
}

std::vector<uint32_t> eraserCursor() {
    // The eraser gets its own ARGB32 surface because a Canvas is RGB24 and has no alpha; untouched
    // pixels keep alpha 0 and so turn transparent through the mask.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 14, 16);
    cairo_rotate(cr, -M_PI / 4);
    RoundRect(cr, -12, -6, 24, 12, 2);
    SetColour(cr, Hex(0xF4F7FA));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x000000));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, -12, -6, 10, 12);
    SetColour(cr, Hex(0xFF4B55));
    cairo_fill(cr);
    cairo_destroy(cr);
    // The surface is flushed before its pixels are read; rows are copied one at a time because the
    // stride can be wider than 32 pixels.
    cairo_surface_flush(s);
    std::vector<uint32_t> px(32 * 32);
    const unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) px[size_t(y * 32 + x)] = reinterpret_cast<const uint32_t*>(d + y * stride)[x];
    cairo_surface_destroy(s);
    return px;
}

// Twelve sound-group textures stacked, 512 x 64 each: the plain block and (texture2) the selected one.
void textures(const std::string& dir) {
    const int tw = 512, th = 64;
    for (int sel = 0; sel < 2; ++sel) {
        Canvas c(tw, th * 12);
        cairo_t* cr = c.cr;
        for (int g = 1; g <= 12; ++g) {
            double y = (g - 1) * th;
            Rgb base = GroupColour(g);
            // A selected tile runs from the colour lightened 40 percent towards white down to the
            // colour itself, a plain one from the colour down to 55 percent of it; a channel of
            // 0.5 gives 0.7 and 0.275.
            Rgb top = sel ? Rgb{base.r * 0.6 + 0.4, base.g * 0.6 + 0.4, base.b * 0.6 + 0.4} : base;
            Rgb bottom = sel ? base : Rgb{base.r * 0.55, base.g * 0.55, base.b * 0.55};
            vgrad(cr, y, y + th, top, bottom);
            cairo_rectangle(cr, 0, y, tw, th);
            cairo_fill(cr);
            // A quiet wave pattern that repeats seamlessly every 512 pixels.
            cairo_set_line_width(cr, 2);
            SetColour(cr, Hex(0xFFFFFF), sel ? 0.22 : 0.12);
            for (int x = 0; x <= tw; x += 2) {
                // The fast wave's period is 64 / (1 + g % 3) pixels (64, 32 or about 21.3) and the
                // envelope's is 128; each fits a whole number of times into 512, so the ends meet.
                double v = std::sin(x * 2 * M_PI / 64.0 * (1 + (g % 3))) * std::sin(x * 2 * M_PI / 512.0 * 4);
                double yy = y + th / 2 + v * th * 0.3;
                if (x == 0) cairo_move_to(cr, x, yy);
                else cairo_line_to(cr, x, yy);
            }
            cairo_stroke(cr);
            SetColour(cr, Hex(0xFFFFFF), sel ? 0.7 : 0.3);
            cairo_rectangle(cr, 0, y, tw, 2);
            cairo_fill(cr);
            SetColour(cr, Hex(0x000000), 0.5);
            cairo_rectangle(cr, 0, y + th - 2, tw, 2);
            cairo_fill(cr);
        }
        WritePicture(dir + (sel ? "/texture2.npix" : "/texture.npix"), c);
    }
}

// A RIFF palette of 256 colours: the group colours first, then a colour cube and greys.
void palette(const std::string& dir) {
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i])); };
    tag("RIFF");
    // The RIFF size covers the form type, the data chunk header, the version and count, and 256
    // four-byte entries, 1040 bytes in all.
    u32(4 + 8 + 4 + 256 * 4);
    tag("PAL ");
    tag("data");
    u32(4 + 256 * 4);
    u16(0x0300);
    u16(256);
    for (int i = 0; i < 256; ++i) {
        Rgb c;
        if (i < 12) c = GroupColour(i + 1);
        else if (i < 228) { int k = i - 12; c = {(k % 6) / 5.0, ((k / 6) % 6) / 5.0, ((k / 36) % 6) / 5.0}; }
        else c = {(i - 228) / 27.0, (i - 228) / 27.0, (i - 228) / 27.0};
        out.push_back(uint8_t(std::lround(c.r * 255)));
        out.push_back(uint8_t(std::lround(c.g * 255)));
        out.push_back(uint8_t(std::lround(c.b * 255)));
        out.push_back(0);
    }
    WriteBytes(dir + "/lumo2.pal", out);
}

}  // namespace

void DrawSetExtras(const Set& set) {
    knob(set, "knopfa", 60, 14, false, Hex(0x27C4F5));
    knob(set, "knopfb", 18, 44, true, Hex(0x27C4F5));
    knob(set, "knopfc", 14, 16, false, Hex(0x27C4F5));
    knob(set, "knopfd", 24, 30, true, Hex(0x27C4F5));
    knob(set, "knopfe", 22, 12, true, Hex(0xFFB020));
    quickStrip(set);
    logo(set);
    info(set);
    palettePicture(set);
    recordingBar(set);
    // An all-zero image has alpha 0 everywhere, so every mask bit is set and the cursor shows
    // nothing.
    std::vector<uint32_t> none(32 * 32, 0);
    WriteBytes(set.dir + "null.cur", cursorFile(none, 0, 0));
    WriteBytes(set.dir + "erase.cur", cursorFile(eraserCursor(), 4, 27));
}

// Writes unscaled files straight into the program folder, once rather than for each set.
void DrawProgramExtras(const std::string& dir) {
    textures(dir);
    palette(dir);
}

}  // namespace skin
