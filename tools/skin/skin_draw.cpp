// Scene backgrounds and object looks: a dark studio with lit accents.
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "controls/keyboard_layout.h"
#include "skin.h"

namespace skin {

// Unpacks 0xRRGGBB into three channels from 0 to 1. For example, 0xFF8000 gives r 1.0, g 128/255 ≈
// 0.502 and b 0. The masks drop any bits above the low 24.
Rgb Hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// Every later fill or stroke uses this source until another is set, so the routines here set a
// colour right before each drawing call.
void SetColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Builds a closed rounded-rectangle path but does not paint it; callers then choose fill,
// fill_preserve or stroke.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is clamped to half the shorter side so opposite corners never overlap. For
    // example, w 20, h 8 and r 6 give r 4, a pill shape.
    r = std::min(r, std::min(w, h) / 2);
    // Starting a new sub-path stops the first arc from being joined by a straight line to the
    // context's current point.
    cairo_new_sub_path(cr);
    // Corners are traced top-right, bottom-right, bottom-left, top-left. The angles increase
    // clockwise because cairo's y axis points down.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Selects the face and pixel size on the context. Every text routine calls this before measuring,
// so the extents match the text that is shown.
static void font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Fits the text horizontally into the box and centres the font's full ascent plus descent
// vertically. Strings with and without descenders therefore share one baseline.
void CentredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size,
                 bool bold, Rgb colour) {
    font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Shrink to fit rather than spill over the edge.
    if (e.x_advance > w - 2 && e.x_advance > 0) {
        size *= (w - 2) / e.x_advance;
        font(cr, size, bold);
        cairo_text_extents(cr, text.c_str(), &e);
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Both positions are rounded so the glyphs start on whole pixels.
    double tx = std::round(x + (w - e.x_advance) / 2);
    // The baseline is the box top, plus half the spare height, plus the ascent. With h 24, ascent
    // 11 and descent 3 this gives y + 5 + 11 = y + 16.
    double ty = std::round(y + (h - (fe.ascent + fe.descent)) / 2 + fe.ascent);
    SetColour(cr, colour);
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, text.c_str());
}

// Here y is the baseline, not the top of the text, and the text is never shrunk to fit.
void LeftText(cairo_t* cr, const std::string& text, double x, double y, double size, bool bold, Rgb colour) {
    font(cr, size, bold);
    SetColour(cr, colour);
    cairo_move_to(cr, std::round(x), std::round(y));
    cairo_show_text(cr, text.c_str());
}

// Measures the text at its final size, then starts it at right minus its advance. For example,
// advance 30 and right 100 start it at 70.
void RightText(cairo_t* cr, const std::string& text, double right, double y, double size, bool bold, Rgb colour) {
    font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    LeftText(cr, text, right - e.x_advance, y, size, bold, colour);
}

// Picks from twelve fixed colours by group minus one. Adding 12 before the modulo makes group 0
// wrap to the last colour, and group 13 wraps to the first.
Rgb GroupColour(int g) {
    static const uint32_t kColours[12] = {0xE5484D, 0xF08C2E, 0xE8C547, 0x46C37B, 0x2FBFB1, 0x33A9E0,
                                          0x5B7CF0, 0x9466E8, 0xD35AD6, 0xEF6FA0, 0xA3D23A, 0x8FA3B8};
    return Hex(kColours[(g - 1 + 12) % 12]);
}

namespace {

// Shared palette for all drawing below, built through Hex during static initialisation.
const Rgb kBg0 = Hex(0x0E1014), kBg1 = Hex(0x14171D), kPanel = Hex(0x1A1E25), kPanelHi = Hex(0x222731);
const Rgb kLine = Hex(0x2C333F), kText = Hex(0xC9D1DC), kDim = Hex(0x7A8494), kAccent = Hex(0x27C4F5);
const Rgb kGreen = Hex(0x3DDC84), kRed = Hex(0xFF4B55), kAmber = Hex(0xFFB020), kWhite = Hex(0xF4F7FA);

// Looks up an object by its index in the layout's screen; the index is not range-checked here.
const nubo::ScreenObject& obj(const Set& s, int n) { return s.screen.Objects[size_t(n)]; }
struct Box { double x, y, w, h; };
// Reads Coords entries 0 and 1 as left and top, and entries 8 and 9 as width and height, in layout
// pixels.
Box box(const Set& s, int n) {
    const auto& c = obj(s, n).Coords;
    return {double(c[0]), double(c[1]), double(c[8]), double(c[9])};
}
std::string nameOf(const Set& s, int n) { return obj(s, n).ObjectName; }
// A search with rfind from position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& a, const char* b) { return a.rfind(b, 0) == 0; }

// Sets a vertical gradient from a at y0 to b at y1. The pattern is released at once because the
// context keeps its own reference while the pattern is the source.
void vgrad(cairo_t* cr, double y0, double y1, Rgb a, Rgb b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Blends each channel linearly: t 0 gives a, t 1 gives b, and t 0.25 lies a quarter of the way
// toward b.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Fills the rounded box with the gradient, then strokes the same path, which fill_preserve kept,
// as a border at least one pixel wide.
void panelRect(cairo_t* cr, double x, double y, double w, double h, double f, Rgb top = kPanelHi, Rgb bottom = kPanel) {
    RoundRect(cr, x, y, w, h, 6 * f);
    vgrad(cr, y, y + h, top, bottom);
    cairo_fill_preserve(cr);
    SetColour(cr, kLine);
    cairo_set_line_width(cr, std::max(1.0, f));
    cairo_stroke(cr);
}

// The half-pixel inset with a one-pixel line puts the stroke on pixel centres, so the rim is sharp
// and stays inside the box.
void well(cairo_t* cr, Box b, double f) {  // a recessed dark area
    RoundRect(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1, 3 * f);
    SetColour(cr, Hex(0x0A0C10));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x262C36));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- icons
enum Icon { kNone, kPlay, kStop, kRec, kLoop, kStart, kEnd, kLeft, kRight, kDisk, kNew, kEraser, kTrash,
            kHelp, kMin, kQuit, kMixer, kStretch, kHyper, kFx, kPads, kClose, kBack, kMetro, kVolume };

// Draws a symbol centred on (cx, cy) inside a square of side s. Most shapes are scaled from h,
// half of s, so each icon follows the layout scale. Line width, round caps and round joins are set
// first and apply to every stroked shape.
void icon(cairo_t* cr, Icon ic, double cx, double cy, double s, Rgb c) {
    SetColour(cr, c);
    cairo_set_line_width(cr, std::max(1.0, s * 0.14));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double h = s / 2;
    // dir flips the sign of the x offsets, so the same three points give a right-pointing triangle
    // for 1 and a mirrored one for -1. The triangle is filled at once.
    auto tri = [&](double x, double dir) {  // a triangle pointing right (dir 1) or left (-1)
        cairo_move_to(cr, x - dir * h * 0.6, cy - h * 0.7);
        cairo_line_to(cr, x + dir * h * 0.6, cy);
        cairo_line_to(cr, x - dir * h * 0.6, cy + h * 0.7);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    switch (ic) {
        case kPlay: tri(cx + h * 0.1, 1); break;
        case kStop: cairo_rectangle(cr, cx - h * 0.6, cy - h * 0.6, h * 1.2, h * 1.2); cairo_fill(cr); break;
        case kRec: cairo_arc(cr, cx, cy, h * 0.65, 0, 2 * M_PI); cairo_fill(cr); break;
        case kLoop:
            // The open arc from 0.15π to 1.85π leaves a gap on the right, and the arrowhead
            // triangle is then filled near that gap.
            cairo_arc(cr, cx, cy, h * 0.65, M_PI * 0.15, M_PI * 1.85);
            cairo_stroke(cr);
            cairo_move_to(cr, cx + h * 0.95, cy - h * 0.35);
            cairo_line_to(cr, cx + h * 0.55, cy + h * 0.05);
            cairo_line_to(cr, cx + h * 0.2, cy - h * 0.4);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case kStart:
            cairo_rectangle(cr, cx - h * 0.8, cy - h * 0.7, h * 0.22, h * 1.4);
            cairo_fill(cr);
            tri(cx + h * 0.05, -1);
            break;
        case kEnd:
            cairo_rectangle(cr, cx + h * 0.58, cy - h * 0.7, h * 0.22, h * 1.4);
            cairo_fill(cr);
            tri(cx - h * 0.05, 1);
            break;
        // Draws two left-pointing triangles 0.75 h apart; kRight mirrors the same offsets.
        case kLeft: tri(cx - h * 0.3, -1); tri(cx + h * 0.45, -1); break;
        case kRight: tri(cx - h * 0.45, 1); tri(cx + h * 0.3, 1); break;
        case kDisk:
            RoundRect(cr, cx - h * 0.75, cy - h * 0.75, h * 1.5, h * 1.5, h * 0.15);
            cairo_stroke(cr);
            cairo_rectangle(cr, cx - h * 0.4, cy - h * 0.75, h * 0.8, h * 0.5);
            cairo_fill(cr);
            cairo_rectangle(cr, cx - h * 0.45, cy + h * 0.1, h * 0.9, h * 0.55);
            cairo_stroke(cr);
            break;
        case kNew:
            cairo_move_to(cr, cx - h * 0.55, cy - h * 0.8);
            cairo_line_to(cr, cx + h * 0.2, cy - h * 0.8);
            cairo_line_to(cr, cx + h * 0.6, cy - h * 0.4);
            cairo_line_to(cr, cx + h * 0.6, cy + h * 0.8);
            cairo_line_to(cr, cx - h * 0.55, cy + h * 0.8);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - h * 0.2, cy + h * 0.1);
            cairo_line_to(cr, cx + h * 0.3, cy + h * 0.1);
            cairo_move_to(cr, cx + h * 0.05, cy - h * 0.15);
            cairo_line_to(cr, cx + h * 0.05, cy + h * 0.35);
            cairo_stroke(cr);
            break;
        case kEraser:
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, -M_PI / 4);
            RoundRect(cr, -h * 0.85, -h * 0.38, h * 1.7, h * 0.76, h * 0.12);
            cairo_stroke(cr);
            cairo_rectangle(cr, -h * 0.85, -h * 0.38, h * 0.7, h * 0.76);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        case kTrash:
            cairo_move_to(cr, cx - h * 0.75, cy - h * 0.55);
            cairo_line_to(cr, cx + h * 0.75, cy - h * 0.55);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - h * 0.25, cy - h * 0.75);
            cairo_line_to(cr, cx + h * 0.25, cy - h * 0.75);
            cairo_stroke(cr);
            cairo_move_to(cr, cx - h * 0.55, cy - h * 0.4);
            cairo_line_to(cr, cx - h * 0.42, cy + h * 0.8);
            cairo_line_to(cr, cx + h * 0.42, cy + h * 0.8);
            cairo_line_to(cr, cx + h * 0.55, cy - h * 0.4);
            cairo_stroke(cr);
            break;
        // Draws the question mark as a bold glyph, 0.95 s in size, in an s-by-s box around the
        // centre. CentredText sets its own font and colour.
        case kHelp: CentredText(cr, "?", cx - h, cy - h, s, s, s * 0.95, true, c); break;
        case kMin:
            cairo_move_to(cr, cx - h * 0.55, cy + h * 0.45);
            cairo_line_to(cr, cx + h * 0.55, cy + h * 0.45);
            cairo_stroke(cr);
            break;
        case kQuit:
            cairo_arc(cr, cx, cy + h * 0.05, h * 0.62, -M_PI * 0.3, M_PI * 1.3);
            cairo_stroke(cr);
            cairo_move_to(cr, cx, cy - h * 0.8);
            cairo_line_to(cr, cx, cy - h * 0.05);
            cairo_stroke(cr);
            break;
        case kClose:
            cairo_move_to(cr, cx - h * 0.5, cy - h * 0.5);
            cairo_line_to(cr, cx + h * 0.5, cy + h * 0.5);
            cairo_move_to(cr, cx + h * 0.5, cy - h * 0.5);
            cairo_line_to(cr, cx - h * 0.5, cy + h * 0.5);
            cairo_stroke(cr);
            break;
        case kBack: tri(cx - h * 0.1, -1); break;
        case kMixer:
            for (int i = 0; i < 3; ++i) {
                double x = cx + (i - 1) * h * 0.6;
                cairo_move_to(cr, x, cy - h * 0.8);
                cairo_line_to(cr, x, cy + h * 0.8);
                cairo_stroke(cr);
                double ky = cy + (i == 1 ? -0.4 : i == 0 ? 0.3 : 0.0) * h;
                cairo_rectangle(cr, x - h * 0.22, ky - h * 0.14, h * 0.44, h * 0.28);
                cairo_fill(cr);
            }
            break;
        case kStretch:
            cairo_move_to(cr, cx - h * 0.85, cy);
            cairo_line_to(cr, cx + h * 0.85, cy);
            cairo_stroke(cr);
            tri(cx + h * 0.55, 1);
            tri(cx - h * 0.55, -1);
            cairo_move_to(cr, cx, cy - h * 0.8);
            cairo_line_to(cr, cx, cy + h * 0.8);
            cairo_stroke(cr);
            break;
        case kHyper:
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 3; ++q) {
                    // A 3 by 3 grid of cells 0.6 h apart. A cell is filled when row plus column is
                    // even or when it lies on the diagonal, and is only outlined otherwise. For
                    // example, row 0 column 1 is outlined and row 1 column 1 is filled.
                    cairo_rectangle(cr, cx + (q - 1.5) * h * 0.6 + h * 0.05, cy + (r - 1.5) * h * 0.6 + h * 0.05, h * 0.45, h * 0.45);
                    if ((r + q) % 2 == 0 || r == q) cairo_fill(cr);
                    else cairo_stroke(cr);
                }
            break;
        case kFx:
            // 21 points trace one full sine period across 1.8 h. The sine is subtracted from y, so
            // the first half bulges upward on screen.
            for (int i = 0; i <= 20; ++i) {
                double t = i / 20.0;
                double x = cx - h * 0.9 + t * h * 1.8, y = cy - std::sin(t * 2 * M_PI) * h * 0.55;
                if (i == 0) cairo_move_to(cr, x, y);
                else cairo_line_to(cr, x, y);
            }
            cairo_stroke(cr);
            break;
        case kPads:
            for (int r = 0; r < 2; ++r)
                for (int q = 0; q < 2; ++q) {
                    // Four rounded squares of 0.75 h form a 2 by 2 block. Their steps of 0.85 h
                    // leave a 0.1 h gap between them.
                    RoundRect(cr, cx - h * 0.8 + q * h * 0.85, cy - h * 0.8 + r * h * 0.85, h * 0.75, h * 0.75, h * 0.12);
                    cairo_fill(cr);
                }
            break;
        case kMetro:
            cairo_move_to(cr, cx - h * 0.55, cy + h * 0.8);
            cairo_line_to(cr, cx - h * 0.2, cy - h * 0.8);
            cairo_line_to(cr, cx + h * 0.2, cy - h * 0.8);
            cairo_line_to(cr, cx + h * 0.55, cy + h * 0.8);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_move_to(cr, cx, cy + h * 0.5);
            cairo_line_to(cr, cx + h * 0.45, cy - h * 0.5);
            cairo_stroke(cr);
            break;
        case kVolume:
            cairo_arc(cr, cx, cy, h * 0.75, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + h * 0.45, cy - h * 0.45);
            cairo_stroke(cr);
            break;
        case kNone: break;
    }
}

// ---------------------------------------------------------------- what each object looks like
struct Style {
    // An empty label means no caption is drawn.
    std::string label;
    // kNone draws no icon, so such a style shows text only.
    Icon ic = kNone;
    Rgb accent = kAccent;
    bool led = false;     // carries an LED dot
    bool small = false;   // small caption under the icon
};

// Names are matched in a fixed order: exact names in the first table win, then the LED-switch
// table, then name prefixes. Any other name gets the default style with no label and no icon.
Style styleOf(const Set& s, int n) {
    std::string nm = nameOf(s, n);
    Style st;
    // Built once on the first call. The braced values fill the Style fields in order: label, icon,
    // accent, led, small.
    static const std::map<std::string, Style> kNamed = {
        {"B_DISK", {"", kDisk}}, {"B_NEW", {"", kNew}}, {"B_START", {"", kStart}}, {"B_LEFT", {"", kLeft}},
        {"B_STOP", {"", kStop, kWhite}}, {"B_PLAY", {"", kPlay, kGreen}}, {"B_LOOP", {"", kLoop, kAmber}},
        {"B_RIGHT", {"", kRight}}, {"B_END", {"", kEnd}}, {"B_RECORD", {"", kRec, kRed}},
        {"B_HELP", {"", kHelp}}, {"B_MINIMISE", {"", kMin}}, {"B_QUIT", {"", kQuit, kRed}},
        {"B_QUIT2", {"", kQuit, kRed}}, {"B_MIXER", {"MIXER", kMixer, kAccent, false, true}},
        {"B_STRETCH", {"TIME", kStretch, kAccent, false, true}}, {"B_HYPER", {"HYPER", kHyper, kAccent, false, true}},
        {"B_EFFECTS", {"FX", kFx, kAccent, false, true}}, {"B_PADS", {"PADS", kPads, kAccent, false, true}},
        {"B_ERASER", {"ERASE", kEraser, kAmber, false, true}}, {"B_TRASH", {"TRASH", kTrash, kRed, false, true}},
        {"B_MIXCLOSE", {"", kClose}}, {"B_TSCLOSE", {"", kClose}}, {"B_FXCLOSE", {"", kClose}},
        {"B_HYPCLOSE", {"", kClose}}, {"B_FXBACK", {"SONG", kBack}}, {"B_HYPBACK", {"SONG", kBack}},
        {"B_APPLY", {"TO 140"}}, {"B_FXSAVE", {"KEEP", kNone, kGreen}}, {"B_UNMARK", {"CLEAR"}}, {"L_TSLOOP", {"LOOP", kNone, kAmber, true}},
        {"B_METRO", {"METRO", kNone, kAmber, true}}, {"L_FXLOOP", {"LOOP", kNone, kAmber, true}},
        {"B_HPREV", {"", kLeft}}, {"B_HNEXT", {"", kRight}}, {"B_HPLAY", {"PLAY", kPlay, kGreen}},
        {"B_HSTOP", {"STOP", kStop, kWhite}}, {"B_HRECORD", {"REC", kRec, kRed}}, {"B_HSTOP2", {"SILENCE", kStop, kWhite}},
        {"B_RESET", {"RESET", kNone, kAmber}}, {"L_LEGATO", {"SEMITONES", kNone, kAccent, true}},
        {"L_DFILTER", {"FILTER", kNone, kAccent, true}}, {"L_DECHO", {"ECHO", kNone, kAccent, true}},
        {"L_DDIST", {"DIST", kNone, kAccent, true}}, {"R_MASTER2", {"", kVolume}},
    };
    static const std::map<std::string, std::string> kLeds = {
        {"L_FILTER", "FILTER"}, {"L_ECHO", "ECHO"}, {"L_ROBOT", "ROBOT"}, {"L_DIST", "DISTORTION"},
        {"L_VOLUME", "VOL"}, {"L_HFILTER", "FILTER"}, {"L_HECHO", "ECHO"}, {"L_HDIST", "DISTORTION"},
        {"L_HVOLUME", "VOL"}};
    if (auto it = kNamed.find(nm); it != kNamed.end()) return it->second;
    // LED switches from the second table all share one shape: a caption, no icon, the default
    // accent and an LED.
    if (auto it = kLeds.find(nm); it != kLeds.end()) return {it->second, kNone, kAccent, true};
    if (startsWith(nm, "G_")) {
        // The group number comes from the object's index: 45..54 map to 1..10 (n 47 gives 3), 228
        // maps to 12, 235 to 11, and any other G_ object to 10. The caption is the object's help
        // text.
        int g = n >= 45 && n <= 54 ? n - 44 : n == 228 ? 12 : n == 235 ? 11 : 10;
        st.label = obj(s, n).HelpText;
        st.accent = GroupColour(g);
        return st;
    }
    if (startsWith(nm, "B_TRACK")) {
        // Track buttons are numbered from their index, so n 80 gives "2". Index 95 gets "REC" and
        // kRed instead.
        st.label = n == 95 ? "REC" : std::to_string(n - 78);
        st.accent = n == 95 ? kRed : kAccent;
        return st;
    }
    // Left is tested before right, so a name that matched both prefixes would get "L".
    if (startsWith(nm, "A_L") || startsWith(nm, "A_ML")) return {"L", kNone, kGreen};
    if (startsWith(nm, "A_R") || startsWith(nm, "A_MR")) return {"R", kNone, kGreen};
    // Three consecutive objects share each letter: indices 675..677 give "A", and 678..680 give
    // "B".
    if (startsWith(nm, "B_PAT")) return {std::string(1, char('A' + (n - 675) / 3)), kNone, kAccent};
    if (startsWith(nm, "B_CHAIN")) return {"CHAIN", kNone, kGreen, true};
    return st;
}

// Chooses face, border and caption colours from the object's kind, the look and its Style. It then
// draws the face and one of five content layouts.
void button(cairo_t* cr, const Set& s, int n, int look, double x, double y, double w, double h) {
    double f = s.f;
    const auto& o = obj(s, n);
    Style st = styleOf(s, n);
    // For roll-over kinds, look 1 is hover and look 2 is lit. For every other kind, any look above
    // 0 is lit.
    bool rollover = o.Kind == nubo::kRollOverButton || o.Kind == nubo::kOnOffRollOverButton;
    bool hover = rollover && look == 1;
    bool lit = rollover ? look == 2 : look >= 1;
    // A sound-group tab's third look is the selected tab between two blinks: dark, in its colour.
    bool groupTab = startsWith(nameOf(s, n), "G_");
    bool resting = groupTab && look == 2;
    // A group tab's look 2 therefore skips the lit colours and only gets the accent border and
    // tinted caption further down.
    if (resting) lit = false;
    double r = 5 * f;
    // The border width is a whole number of pixels, at least 1: f 0.5 gives 1 and f 1.5 gives 2.
    // The path is inset by half of it so the stroke stays inside the clip that DrawLook sets.
    double in = std::max(1.0, std::round(f));
    Rgb faceTop = Hex(0x2C323D), faceBottom = Hex(0x1E232B), border = Hex(0x3A4250), fg = kText;
    if (hover) {
        faceTop = Hex(0x3A4352);
        faceBottom = Hex(0x2A313C);
        border = st.accent;
        fg = kWhite;
    }
    if (lit) {
        faceTop = mix(st.accent, kWhite, 0.25);
        faceBottom = mix(st.accent, Hex(0x000000), 0.2);
        border = mix(st.accent, kWhite, 0.5);
        // Luma with the common 0.3/0.59/0.11 weights sets the caption contrast. Accents above 0.55
        // get the near-black caption, and darker ones get white.
        double lum = 0.3 * st.accent.r + 0.59 * st.accent.g + 0.11 * st.accent.b;
        fg = lum > 0.55 ? Hex(0x0B0E12) : kWhite;
        // Plain buttons' look 2 keeps the lit colours but darkens the bottom of the face and uses
        // the accent itself as the border.
        if (look == 2 && !rollover) {  // the third look of plain buttons: lit, with a darker rim
            faceBottom = mix(st.accent, Hex(0x000000), 0.45);
            border = st.accent;
        }
    }
    if (resting) {
        border = st.accent;
        fg = mix(st.accent, kWhite, 0.45);
    }
    // This runs after the lit and resting branches and overwrites their face, border and caption
    // colours, so LED switches keep their own scheme.
    if (st.led) {  // LED switches keep a dark face; the LED and the caption light up
        faceTop = hover ? Hex(0x3A4352) : Hex(0x2A303A);
        faceBottom = hover ? Hex(0x2A313C) : Hex(0x1D2229);
        border = lit ? st.accent : hover ? st.accent : Hex(0x3A4250);
        fg = lit ? mix(st.accent, kWhite, 0.35) : kText;
    }
    RoundRect(cr, x + in / 2, y + in / 2, w - in, h - in, r);
    vgrad(cr, y, y + h, faceTop, faceBottom);
    cairo_fill_preserve(cr);
    SetColour(cr, border);
    cairo_set_line_width(cr, in);
    cairo_stroke(cr);
    // top highlight
    cairo_move_to(cr, x + r, y + in * 1.5);
    cairo_line_to(cr, x + w - r, y + in * 1.5);
    SetColour(cr, kWhite, lit ? 0.35 : 0.08);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // The caption size is half the height, capped at 15 f and never below 8 px. For example, h 24
    // with f 1 gives 12.
    double textSize = std::max(8.0, std::min(h * 0.5, 15 * f));
    if (st.led) {
        // The LED's diameter is a third of the height, kept within 4 px and 10 f. When lit, a
        // translucent disc of twice the radius is drawn around it, and the caption fills the space
        // to the right of the LED.
        double d = std::max(4.0, std::min(h * 0.34, 10 * f));
        double lx = x + std::max(6.0, 9 * f), ly = y + h / 2;
        cairo_arc(cr, lx, ly, d / 2, 0, 2 * M_PI);
        SetColour(cr, lit ? st.accent : Hex(0x39404C));
        cairo_fill(cr);
        if (lit) {
            cairo_arc(cr, lx, ly, d, 0, 2 * M_PI);
            SetColour(cr, st.accent, 0.25);
            cairo_fill(cr);
        }
        double left = lx + d;
        CentredText(cr, st.label, left, y, x + w - left - 2, h, std::max(8.0, std::min(h * 0.45, 14 * f)), true, fg);
        return;
    }
    // The first matching layout wins: icon over a small caption; icon at the left with the caption
    // beside it; icon alone; group-tab caption with a colour strip; or caption alone, which also
    // covers an empty label.
    if (st.ic != kNone && !st.label.empty() && st.small) {
        double is = std::min(w * 0.55, h * 0.5);
        // The icon takes the caption colour when lit and kWhite on hover; otherwise it is the
        // accent blended about half toward kText.
        icon(cr, st.ic, x + w / 2, y + h * 0.4, is, lit ? fg : hover ? kWhite : mix(st.accent, kText, 0.55));
        CentredText(cr, st.label, x + 1, y + h * 0.7, w - 2, h * 0.28, std::max(8.0, 11 * f), true, fg);
    } else if (st.ic != kNone && !st.label.empty()) {
        double is = std::min(h * 0.55, 20 * f);
        // The icon sits in a square the height of the button at its left end, and the caption box
        // starts at x + h.
        icon(cr, st.ic, x + h * 0.5 + 2 * f, y + h / 2, is, lit ? fg : mix(st.accent, kText, 0.4));
        CentredText(cr, st.label, x + h, y, w - h - 4 * f, h, textSize, true, fg);
    } else if (st.ic != kNone) {
        double is = std::min(w, h) * 0.55;
        icon(cr, st.ic, x + w / 2, y + h / 2, is, lit ? fg : hover ? kWhite : mix(st.accent, kText, 0.5));
    } else if (groupTab) {
        // The group's colour as a strip under the caption, which keeps clear of it. The caption
        // stands in the same place in every look, so that a blink does not double it.
        double strip = std::max(2.0, 4 * f);
        // The caption box ends above the strip and the border, so caption and strip never overlap.
        // The font size is at most 0.62 of that box height.
        double captionH = h - strip - in;
        CentredText(cr, st.label, x + 2, y, w - 4, captionH, std::min(textSize, std::max(7.0, captionH * 0.62)), true, fg);
        cairo_rectangle(cr, x + r, y + h - strip - in, w - 2 * r, strip);
        // The strip is fully opaque when the tab is resting or lit, and 0.75 opaque otherwise.
        SetColour(cr, lit ? mix(st.accent, kWhite, 0.5) : st.accent, resting || lit ? 1.0 : 0.75);
        cairo_fill(cr);
    } else {
        CentredText(cr, st.label, x + 2, y, w - 4, h, textSize, true, fg);
    }
}

// A button with no function: flat, without rim light or hover, its caption greyed out.
void deadButton(cairo_t* cr, const Set& s, int n, double x, double y, double w, double h) {
    // Always uses the icon-over-caption layout, whatever the style's flags say. A kNone icon draws
    // nothing, and an empty label shows no text.
    double f = s.f, in = std::max(1.0, std::round(f));
    Style st = styleOf(s, n);
    const Rgb grey = Hex(0x3E4450);
    RoundRect(cr, x + in / 2, y + in / 2, w - in, h - in, 5 * f);
    SetColour(cr, Hex(0x161A20));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x242933));
    cairo_set_line_width(cr, in);
    cairo_stroke(cr);
    icon(cr, st.ic, x + w / 2, y + h * 0.4, std::min(w * 0.55, h * 0.5), grey);
    CentredText(cr, st.label, x + 1, y + h * 0.7, w - 2, h * 0.28, std::max(8.0, 11 * f), true, grey);
}

// Draws only the slider's track, with no handle. The box sets the orientation: vertical when it is
// at least as tall as it is wide.
void slider(cairo_t* cr, const Set& s, int n, double x, double y, double w, double h) {
    double f = s.f;
    bool vertical = h >= w;
    well(cr, {x, y, w, h}, f);
    SetColour(cr, Hex(0x2E3541));
    cairo_set_line_width(cr, 1);
    if (vertical) {
        // Adding 0.5 after rounding puts the one-pixel lines on pixel centres so they stay sharp.
        double cx = std::round(x + w / 2) + 0.5;
        // Eleven ticks run from 6 f below the top to 6 f above the bottom, on both edges. Ticks 0,
        // 5 and 10 are longer (0.3 w instead of 0.18 w), and all ticks are stroked in one call
        // after the loop.
        for (int i = 0; i <= 10; ++i) {
            double ty = std::round(y + 6 * f + (h - 12 * f) * i / 10) + 0.5;
            double len = (i % 5 == 0) ? w * 0.3 : w * 0.18;
            cairo_move_to(cr, x + 2, ty);
            cairo_line_to(cr, x + 2 + len, ty);
            cairo_move_to(cr, x + w - 2, ty);
            cairo_line_to(cr, x + w - 2 - len, ty);
        }
        cairo_stroke(cr);
        // The centre groove is at least 2 px wide and stops 4 f short of each end.
        cairo_rectangle(cr, cx - std::max(1.0, f) , y + 4 * f, std::max(2.0, 2 * f), h - 8 * f);
        SetColour(cr, Hex(0x000000));
        cairo_fill(cr);
    } else {
        // The horizontal groove is centred on the rounded middle row, spans the width less 4 f at
        // each end, and has no ticks.
        double cy = std::round(y + h / 2);
        cairo_rectangle(cr, x + 4 * f, cy - std::max(1.0, f), w - 8 * f, std::max(2.0, 2 * f));
        SetColour(cr, Hex(0x000000));
        cairo_fill(cr);
        (void)n;
    }
}

// A display background: a rounded box with a vertical gradient and a one-pixel rim on pixel
// centres.
void lcd(cairo_t* cr, const Set& s, double x, double y, double w, double h) {
    RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 4 * s.f);
    vgrad(cr, y, y + h, Hex(0x061018), Hex(0x0B1A24));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x234154));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// An indicator cell: dark when off, and when lit filled with c plus a translucent highlight over
// its upper half.
void stepLed(cairo_t* cr, double x, double y, double w, double h, bool lit, Rgb c) {
    RoundRect(cr, x + 1, y + 1, w - 2, h - 2, std::min(w, h) / 3);
    SetColour(cr, lit ? c : Hex(0x262C36));
    cairo_fill(cr);
    if (lit) {
        RoundRect(cr, x + 1, y + 1, w - 2, (h - 2) / 2, std::min(w, h) / 4);
        SetColour(cr, kWhite, 0.35);
        cairo_fill(cr);
    }
}

// The LED grid: every cell of 18 rows by 16 columns, cut by the LED matrix control.
void ledGrid(cairo_t* cr, const Set& s, int look, double dx, double dy) {
    // Row i takes its y and height from object 742 + i, and column j takes its x and width from
    // object 742 + j. The grid's geometry thus comes wholly from those objects' Coords, and dx and
    // dy shift layout coordinates onto the picture.
    for (int i = 0; i < 18; ++i) {
        const auto& row = obj(s, 742 + i).Coords;
        // Each row gets a group colour, spread from group 1 at the bottom to group 12 at the top,
        // in integer arithmetic. Row 17 gives 1, row 9 gives 1 + 88/17 = 6, and row 0 gives 1 +
        // 187/17 = 12.
        Rgb c = mix(GroupColour(1 + (17 - i) * 11 / 17), kWhite, 0.15);
        for (int j = 0; j < 16; ++j) {
            const auto& col = obj(s, 742 + j).Coords;
            double x = col[0] + dx, y = row[1] + dy, w = col[8], h = row[9];
            RoundRect(cr, x + 1, y + 1, w - 2, h - 2, 3 * s.f);
            if (look == 0) {
                // Look 0 is the unlit grid, with every fourth column in a different shade. Any
                // other look lights each cell in its row's colour.
                SetColour(cr, j % 4 == 0 ? Hex(0x272D38) : Hex(0x1F242D));
                cairo_fill_preserve(cr);
                SetColour(cr, Hex(0x303845));
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            } else {
                vgrad(cr, y, y + h, mix(c, kWhite, 0.4), c);
                cairo_fill_preserve(cr);
                SetColour(cr, mix(c, kWhite, 0.6));
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
        }
    }
}

// The 26-key keyboard in the keyboard control's own layout: each key's looks lie exactly where
// the control cuts them.
void keyboard(cairo_t* cr, const Set& s, int look, double x0, double y0) {
    // The scale factor for the lit marks' offsets, the same as Set::f.
    double sc = s.scale / 40.0;
    auto isBlack = [](int k) { return nubo::IsBlackKey(k); };
    struct Part { int x, y, w, h; };
    std::vector<std::pair<Part, Part>> keys;
    for (int k = 0; k < 26; ++k) {
        // Each key has two rectangles from KeyboardKeyParts at this layout scale. White keys use
        // both, and black keys use only the first. The offsets are truncated to whole pixels.
        const nubo::KeyParts kp = nubo::KeyboardKeyParts(k, s.scale);
        keys.push_back({{int(x0) + kp.x1, int(y0) + kp.y1, kp.w1, kp.h1},
                        {int(x0) + kp.x2, int(y0) + kp.y2, kp.w2, kp.h2}});
    }
    Rgb whiteKey = look == 0 ? Hex(0xE9EDF2) : mix(kAccent, kWhite, 0.45);
    Rgb blackKey = look == 0 ? Hex(0x1A1D22) : mix(kAccent, Hex(0x000000), 0.1);
    // White keys: both parts as one key face.
    for (int k = 0; k < 26; ++k) {
        // White keys are drawn in a first pass and black keys in a second, so black keys lie on
        // top wherever they overlap the white faces.
        if (isBlack(k)) continue;
        const Part& a = keys[size_t(k)].first;
        const Part& b = keys[size_t(k)].second;
        // One gradient spans from the top of the first part to the bottom of the second, so the
        // two rectangles read as one face.
        vgrad(cr, a.y, b.y + b.h, whiteKey, mix(whiteKey, Hex(0x8A96A6), 0.35));
        cairo_rectangle(cr, a.x, a.y, a.w, a.h);
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        cairo_fill(cr);
        SetColour(cr, Hex(0x4A5260));
        cairo_set_line_width(cr, 1);
        // The second part is outlined fully, while the first part gets only a line down its left
        // edge.
        cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
        cairo_stroke(cr);
        cairo_move_to(cr, a.x + 0.5, a.y);
        cairo_line_to(cr, a.x + 0.5, a.y + a.h);
        cairo_stroke(cr);
    }
    for (int k = 0; k < 26; ++k) {
        if (!isBlack(k)) continue;
        const Part& a = keys[size_t(k)].first;
        vgrad(cr, a.y, a.y + a.h, mix(blackKey, kWhite, 0.12), blackKey);
        cairo_rectangle(cr, a.x, a.y, a.w, a.h);
        cairo_fill(cr);
        if (look != 0) {
            // Lit black keys get a translucent bar 4 sc high, ending 2 sc above the key's bottom
            // and inset 2 px at the sides.
            cairo_rectangle(cr, a.x + 2, a.y + a.h - 6 * sc, a.w - 4, 4 * sc);
            SetColour(cr, kWhite, 0.6);
            cairo_fill(cr);
        }
    }
}

}  // namespace

// Help objects, unnamed objects, objects with zero or negative width or height, and the listed
// panel names get no look pictures.
bool HasLook(const Set& s, int n) {
    const auto& o = obj(s, n);
    std::string nm = o.ObjectName;
    if (o.Kind == nubo::kHelp) return false;
    if (nm.empty() || o.Coords[8] <= 0 || o.Coords[9] <= 0) return false;
    static const char* const kNoLook[] = {"P_ARRANGE", "P_SETUP", "T_INFO", "P_TSDROP", "P_BUTTONS", "P_SOUNDS",
                                          "P_MIXER", "P_STRETCH"};
    for (const char* x : kNoLook)
        if (nm == x) return false;
    // This excludes every name that starts with P_LED except P_LEDS itself.
    if (startsWith(nm, "P_LED") && nm != "P_LEDS") return false;  // the grid is drawn with object 316
    return true;
}

// The object's Coords give only the size and, for composite areas, the offset back into layout
// space. Branch order matters: the name tests placed before the kind tests override the kind.
void DrawLook(cairo_t* cr, const Set& s, int n, int look, double x, double y) {
    const auto& o = obj(s, n);
    std::string nm = o.ObjectName;
    double w = o.Coords[8], h = o.Coords[9], f = s.f;
    // Clipping to the object's box keeps strokes and glows from bleeding into neighbouring looks.
    // The restore at the end drops the clip and any other state changes.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (nm == "B_PADS") {
        deadButton(cr, s, n, x, y, w, h);
    } else if (nm == "B_INFO") {
        // Any look above 0 counts as lit here.
        bool lit = look > 0;
        RoundRect(cr, x + 1, y + 1, w - 2, h - 2, 6 * f);
        vgrad(cr, y, y + h, lit ? Hex(0x1E3C4A) : Hex(0x1B2029), lit ? Hex(0x12242D) : Hex(0x14181E));
        cairo_fill(cr);
        CentredText(cr, "nubo", x, y - 2 * f, w, h, 30 * f, true, lit ? kWhite : kAccent);
    } else if (o.Kind == nubo::kRegler) {
        slider(cr, s, n, x, y, w, h);
    } else if (o.Kind == nubo::kQRegler || (o.Kind >= nubo::kRollOverButton && o.Kind <= nubo::kOnOffButton) ||
               o.Kind == nubo::kRadioButton || o.Kind == nubo::kButton) {
        // Within the button kinds, T_HYPSOUND is caught first and gets a display face instead of a
        // button. Look 1 adds an accent rim.
        if (nm == "T_HYPSOUND") {
            lcd(cr, s, x, y, w, h);
            if (look == 1) {
                RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 4 * f);
                SetColour(cr, kAccent);
                cairo_set_line_width(cr, std::max(1.0, 2 * f));
                cairo_stroke(cr);
            }
            icon(cr, kPlay, x + w - h * 0.4, y + h / 2, h * 0.35, kDim);
        } else {
            button(cr, s, n, look, x, y, w, h);
        }
    } else if (o.Kind == nubo::kAnimation) {
        // Animation objects are two-state lamps, lit for any look above 0: L_READY and names
        // starting with L_PATPLAY use kGreen, all others kAmber.
        Rgb c = nm == "L_READY" ? kGreen : startsWith(nm, "L_PATPLAY") ? kGreen : kAmber;
        stepLed(cr, x, y, w, h, look > 0, c);
    } else if (startsWith(nm, "T_")) {
        lcd(cr, s, x, y, w, h);
    } else if (nm == "P_LEDS") {
        // Passing x - Coords[0] lets ledGrid place cells by their own layout coordinates relative
        // to this picture.
        ledGrid(cr, s, look, x - o.Coords[0], y - o.Coords[1]);
    } else if (nm == "K_KEYS") {
        keyboard(cr, s, look, x, y);
    } else if (nm == "P_INMETER" || nm == "P_FXMETER" || nm == "P_HYPMETER") {
        well(cr, {x, y, w, h}, f);
    } else if (nm == "P_BROWSER") {
        RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 5 * f);
        SetColour(cr, Hex(0x0C0E12));
        cairo_fill_preserve(cr);
        SetColour(cr, Hex(0x262C36));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (nm == "S_RULER") {
        SetColour(cr, Hex(0x0C0E12));
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        // Draws 22 bar cells, each PixelsPerBar wide and 3 px narrower than the bar to leave gaps.
        // Every fourth bar gets a different fill.
        int ppb = s.screen.PixelsPerBar;
        for (int c = 0; c < 22; ++c) {
            RoundRect(cr, x + c * ppb + 0.5, y + 1.5, ppb - 2 - 1, h - 3, 2 * f);
            SetColour(cr, c % 4 == 0 ? Hex(0x222833) : Hex(0x1A1F27));
            cairo_fill(cr);
        }
    } else if (nm == "P_ARRBG" || nm == "P_TRACKS") {
        // Track lanes: the rows of the arrangement with bar and beat lines.
        const auto& t = obj(s, 73).Coords;
        // ox and oy turn layout coordinates into picture coordinates, so the lanes line up with
        // object 73 whichever of the two areas is being drawn.
        double ox = x - o.Coords[0], oy = y - o.Coords[1];
        int ppb = s.screen.PixelsPerBar, th = s.screen.TrackHeight, tp = s.screen.TrackPitch;
        SetColour(cr, Hex(0x08090C));
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        // Draws 17 lanes, TrackPitch apart, each TrackHeight tall and 22 bars wide. The last lane
        // (r 16) and alternate lanes get their own fills.
        for (int r = 0; r < 17; ++r) {
            double ry = t[1] + oy + r * tp;
            SetColour(cr, r == 16 ? Hex(0x1E1418) : (r % 2 ? Hex(0x15181E) : Hex(0x181C23)));
            cairo_rectangle(cr, t[0] + ox, ry, 22 * ppb, th);
            cairo_fill(cr);
            for (int b = 0; b < 22; ++b) {
                for (int q = 1; q < 4; ++q) {
                    // Each bar gets three beat lines at rounded quarter positions; with ppb 50
                    // they fall at 13, 25 and 38, since 12.5 and 37.5 round away from zero. A bar
                    // line follows at the bar start, stronger every fourth bar.
                    cairo_rectangle(cr, t[0] + ox + b * ppb + std::round(q * ppb / 4.0), ry, 1, th);
                    SetColour(cr, Hex(0x1F242C));
                    cairo_fill(cr);
                }
                cairo_rectangle(cr, t[0] + ox + b * ppb, ry, 1, th);
                SetColour(cr, b % 4 == 0 ? Hex(0x343C4A) : Hex(0x272D37));
                cairo_fill(cr);
            }
        }
        if (nm == "P_ARRBG") {  // the ruler row above the tracks
            // Object 4's box is filled with the ruler colour over whatever the lanes drew there.
            const auto& rl = obj(s, 4).Coords;
            SetColour(cr, Hex(0x0C0E12));
            cairo_rectangle(cr, rl[0] + ox, rl[1] + oy, rl[8], rl[9]);
            cairo_fill(cr);
        }
    } else if (nm == "P_STEPLEFT" || nm == "P_STEPRIGHT" || nm == "P_SCROLLUP" || nm == "P_SCROLLDOWN") {
        RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3 * f);
        SetColour(cr, Hex(0x232933));
        cairo_fill(cr);
        // One right-pointing triangle, 0.6 of the shorter side in size, is rotated about the box
        // centre to point left (π), up (-π/2) or down (π/2). P_STEPRIGHT keeps angle 0.
        double c = std::min(w, h) * 0.6;
        SetColour(cr, kDim);
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_rotate(cr, nm == "P_STEPLEFT" ? M_PI : nm == "P_SCROLLUP" ? -M_PI / 2 : nm == "P_SCROLLDOWN" ? M_PI / 2 : 0);
        cairo_move_to(cr, -c * 0.3, -c * 0.45);
        cairo_line_to(cr, c * 0.35, 0);
        cairo_line_to(cr, -c * 0.3, c * 0.45);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (nm == "P_OWNDROP") {
        RoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, 5 * f);
        double dash = 4 * f;
        // A single dash length gives equal on and off segments of 4 f. The dash is cleared after
        // the stroke so the caption is drawn without it.
        cairo_set_dash(cr, &dash, 1, 0);
        SetColour(cr, GroupColour(12));
        cairo_set_line_width(cr, std::max(1.0, f));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        CentredText(cr, "DROP: OWN", x, y, w, h, std::max(8.0, 12 * f), true, GroupColour(12));
    } else if (startsWith(nm, "P_PATNAME")) {
        // The pattern letter comes from the index: 760 gives "A" and 763 gives "D".
        CentredText(cr, std::string("PATTERN ") + char('A' + (n - 760)), x, y, w, h, std::max(8.0, 12 * f), true, kDim);
    } else if (startsWith(nm, "P_PATON")) {
        // The program shows the active look under a chained pattern and the passive one otherwise.
        if (look == 1) CentredText(cr, "in chain", x, y, w, h, std::max(8.0, 11 * f), true, kGreen);
        else CentredText(cr, "not in chain", x, y, w, h, std::max(8.0, 11 * f), false, kDim);
    } else if (startsWith(nm, "I_")) {
        // Intro keys: passive normal, active glowing, alternate dim.
        Rgb c = look == 1 ? kWhite : look == 2 ? Hex(0x2A3442) : kAccent;
        // The colour c is kWhite for look 1, a dim fill for look 2, and kAccent for look 0.
        if (nm == "I_RING") {
            // A sound wave under the letters, brighter in the middle.
            for (int pass = 0; pass < 2; ++pass) {
                // 201 points trace nine sine cycles across the width. The envelope sin(tπ) is 0 at
                // both ends and 1 in the middle, and the amplitude leaves 6 f free at the top and
                // bottom.
                for (int i = 0; i <= 200; ++i) {
                    double t = i / 200.0;
                    double env = std::sin(t * M_PI);
                    double yy = y + h / 2 + std::sin(t * 2 * M_PI * 9) * env * (h / 2 - 6 * f);
                    if (i == 0) cairo_move_to(cr, x + t * w, yy);
                    else cairo_line_to(cr, x + t * w, yy);
                }
                // The first pass is a wide, faint stroke and the second a thin, strong one on the
                // same path, giving a glow.
                SetColour(cr, c, pass == 0 ? 0.25 : (look == 2 ? 0.6 : 0.9));
                cairo_set_line_width(cr, (pass == 0 ? 8 : 2.5) * f);
                cairo_stroke(cr);
            }
        } else if (nm == "I_TAG") {
            CentredText(cr, "L O O P   S T U D I O", x, y, w, h, 30 * f, false, look == 1 ? kWhite : kDim);
        } else if (nm == "I_VERSION") {
            CentredText(cr, "made with nubo", x, y, w, h, 20 * f, false, look == 2 ? Hex(0x2A3442) : kDim);
        } else {
            // The letter is the name without its two-character prefix, so "I_N" gives "N".
            std::string ch = nm.substr(2);
            if (look == 1) {
                // When active, three enlarged copies are drawn behind the letter, widest first so
                // the narrower ones lie over it. Each step of i widens the box by 4 f and enlarges
                // the font by 4 f, and larger i blends further toward kBg0.
                for (int i = 3; i >= 1; --i) {
                    CentredText(cr, ch, x - i * 2 * f, y, w + i * 4 * f, h, 176 * f + i * 4 * f, true, mix(kAccent, kBg0, 0.5 + i * 0.12));
                }
            }
            CentredText(cr, ch, x, y, w, h, 170 * f, true, c);
        }
    }
    cairo_restore(cr);
}

// The sound, mixer and stretch scenes paint only their panel, whose box comes from one object, and
// then return. The intro and the base scenes fill the whole layout first.
void DrawSceneBackground(cairo_t* cr, const Set& s, int bit) {
    double W = s.width, H = s.height, f = s.f;
    auto b = [&](int n) { return box(s, n); };
    if (bit == nubo::kSceneSound || bit == nubo::kSceneMixer || bit == nubo::kSceneStretch) {
        // The panel box is object 349 for the sound scene, 237 for the mixer and 307 for stretch.
        Box a = b(bit == nubo::kSceneSound ? 349 : bit == nubo::kSceneMixer ? 237 : 307);
        vgrad(cr, a.y, a.y + a.h, Hex(0x1B1F27), Hex(0x121519));
        cairo_rectangle(cr, a.x, a.y, a.w, a.h);
        cairo_fill(cr);
        // A rule along the panel's top edge, at least one pixel thick.
        cairo_rectangle(cr, a.x, a.y, a.w, std::max(1.0, f));
        SetColour(cr, Hex(0x343C4A));
        cairo_fill(cr);
        if (bit == nubo::kSceneMixer) {
            for (int t = 0; t < 16; ++t) {
                Box l = b(238 + t), v = b(270 + t);
                // Each of the 16 channel strips starts 3 f left of its object 238 + t and is 68 f
                // wide. It spans the panel height less 4 f at the top and bottom, with its number
                // centred in the top 20 f.
                Box strip{l.x - 3 * f, a.y + 4 * f, 68 * f, a.h - 8 * f};
                panelRect(cr, strip.x, strip.y, strip.w, strip.h, f, Hex(0x20252E), Hex(0x171A20));
                CentredText(cr, std::to_string(t + 1), strip.x, strip.y + 1, strip.w, 20 * f, std::max(9.0, 14 * f), true, kText);
                (void)v;
            }
            // The caption stops short of the panel's close button, which sits beside it in small layouts.
            Box in = b(287), close = b(306);
            // The caption runs from 10 f left of object 287 to 50 f past its right edge, unless
            // object 306 starts sooner. For example, in.x 100, in.w 40, f 1 and close.x 170 give a
            // span of 90..167.
            double left = in.x - 10 * f, right = std::min(in.x + in.w + 50 * f, close.x - 3 * f);
            CentredText(cr, "INPUT", left, a.y + 5 * f, right - left, 20 * f, std::max(8.0, 12 * f), true, kDim);
        }
        if (bit == nubo::kSceneStretch) {
            Box src = b(308), tgt = b(309), s1 = b(310), s2 = b(661);
            LeftText(cr, "SOURCE TEMPO", src.x, src.y - 6 * f, std::max(8.0, 12 * f), true, kDim);
            LeftText(cr, "TARGET TEMPO", tgt.x, tgt.y - 6 * f, std::max(8.0, 12 * f), true, kDim);
            for (Box sl : {s1, s2}) {
                // Each slider gets two captions 16 f below its bottom: one at its left end, and
                // one starting 36 f before its right end.
                LeftText(cr, "slower", sl.x, sl.y + sl.h + 16 * f, std::max(8.0, 11 * f), false, kDim);
                LeftText(cr, "faster", sl.x + sl.w - 36 * f, sl.y + sl.h + 16 * f, std::max(8.0, 11 * f), false, kDim);
            }
            LeftText(cr, "TIME STRETCH", a.x + 1100 * f, a.y + a.h - 14 * f, std::max(9.0, 14 * f), true, Hex(0x3A4352));
        }
        return;
    }
    // Base scenes: the whole layout.
    vgrad(cr, 0, H, kBg1, kBg0);
    // Every base scene starts with a vertical gradient over the whole layout.
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_fill(cr);
    if (bit == nubo::kSceneIntro) {
        // A radial gradient from the point at half width and 0.45 height, reaching out to 0.6 of
        // the width, painted over the base fill.
        cairo_pattern_t* p = cairo_pattern_create_radial(W / 2, H * 0.45, 0, W / 2, H * 0.45, W * 0.6);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.07, 0.14, 0.2);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.02, 0.03);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        SetColour(cr, kWhite, 0.035);
        // One-pixel grid lines every 40 f are collected into one path and filled once at low
        // opacity.
        for (double gx = 0; gx < W; gx += 40 * f) cairo_rectangle(cr, std::round(gx), 0, 1, H);
        for (double gy = 0; gy < H; gy += 40 * f) cairo_rectangle(cr, 0, std::round(gy), W, 1);
        cairo_fill(cr);
        return;
    }
    // Title bar.
    panelRect(cr, -4, -4, W + 8, 56 * f, f, Hex(0x232833), Hex(0x191D24));
    if (bit == nubo::kSceneHaupt) {
        // The two captions sit 40 f left of objects 63 and 61, on a baseline 3 f above each
        // object's bottom.
        Box tempo = b(63), master = b(61);
        LeftText(cr, "BPM", tempo.x - 40 * f, tempo.y + tempo.h - 3 * f, std::max(8.0, 11 * f), true, kDim);
        LeftText(cr, "VOL", master.x - 40 * f, master.y + master.h - 3 * f, std::max(8.0, 11 * f), true, kDim);
        // left column, right tool column, the scroll bar
        Box tr = b(79);
        // Both column panels are 17 track pitches plus 6 f tall and start 4 f above object 79's or
        // object 17's top. The left one is 124 f wide, and the right one runs from object 17 past
        // the right edge.
        panelRect(cr, -4, tr.y - 4 * f, 124 * f + 4, 17 * s.screen.TrackPitch + 6 * f, f, Hex(0x1A1E25), Hex(0x15181E));
        Box tool = b(17);
        panelRect(cr, tool.x - 2 * f, tool.y - 4 * f, W - tool.x + 6 * f, 17 * s.screen.TrackPitch + 6 * f, f,
                  Hex(0x1A1E25), Hex(0x15181E));
        Box ruler = b(4);
        LeftText(cr, "BAR", 8 * f, ruler.y + ruler.h - 5 * f, std::max(8.0, 12 * f), true, kDim);
        Box mx = b(59);
        (void)mx;
    } else {
        // Only kSceneMatrix is titled HYPER GENERATOR; every other base scene that reaches here is
        // titled EFFECTS STUDIO.
        std::string title = bit == nubo::kSceneMatrix ? "HYPER GENERATOR" : "EFFECTS STUDIO";
        LeftText(cr, "nubo", 16 * f, 38 * f, 30 * f, true, kAccent);
        LeftText(cr, title, 110 * f, 35 * f, 20 * f, true, kText);
        Box v = b(660);
        // The caption ends 8 f left of object 660, vertically near its middle.
        RightText(cr, "MASTER", v.x - 8 * f, v.y + v.h / 2 + 4 * f, std::max(8.0, 11 * f), true, kDim);
    }
    if (bit == nubo::kSceneMatrix) {
        // The panel around object 316 is widened 44 f on the left to make room for the note names.
        Box m = b(316);
        panelRect(cr, m.x - 44 * f, m.y - 10 * f, m.w + 56 * f, m.h + 38 * f, f, Hex(0x1C2129), Hex(0x15181E));
        // The rows step through A natural minor, with the hyper sound's own pitch (an A) on the
        // default row 12; the switch beside the patterns makes them semitones instead.
        static const char* const kNotes[18] = {"F", "E", "D", "C", "B", "A'", "G", "F", "E", "D", "C", "B", "A", "G", "F", "E", "D", "C"};
        for (int i = 0; i < 18; ++i) {
            Box r = b(742 + i);
            // Each note name is centred beside its row object 742 + i, in a 36 f column starting
            // 42 f left of the grid.
            CentredText(cr, kNotes[i], m.x - 42 * f, r.y, 36 * f, r.h, std::max(8.0, 11 * f), true, kDim);
        }
        Box p = b(760);
        // The panel is sized for four pattern columns of 72 f plus margins, and is 360 f tall.
        panelRect(cr, p.x - 10 * f, p.y - 10 * f, 4 * 72 * f + 12 * f, 360 * f, f, Hex(0x1C2129), Hex(0x15181E));
        Box fx = b(663), meter = b(699);
        // One panel runs from object 663 to the right edge of object 699 plus 24 f.
        panelRect(cr, fx.x - 10 * f, fx.y - 10 * f, meter.x + meter.w - fx.x + 24 * f, 270 * f, f, Hex(0x1C2129), Hex(0x15181E));
        static const char* const kLabels[10] = {"CUT", "RES", "DRIVE", "LEVEL", "TIME", "FEED", "LEVEL", "DRIVE", "TONE", "LEVEL"};
        for (int i = 0; i < 10; ++i) {
            // Sliders 689..698 each get a caption centred under them, in a box 36 f wider than the
            // slider.
            Box sl = b(689 + i);
            CentredText(cr, kLabels[i], sl.x - 18 * f, sl.y + sl.h + 2 * f, sl.w + 36 * f, 16 * f, std::max(8.0, 11 * f), true, kDim);
        }
        CentredText(cr, "OUT", meter.x - 10 * f, meter.y + meter.h + 2 * f, meter.w + 20 * f, 16 * f, std::max(8.0, 11 * f), true, kDim);
    }
    if (bit == nubo::kSceneEffect) {
        static const char* const kLabels[12] = {"CUT", "RES", "DRIVE", "LEVEL", "TIME", "FEED", "LEVEL", "COLOR", "LEVEL", "DRIVE", "TONE", "LEVEL"};
        // Five effect groups with inclusive slider ranges: 359..362, 363..365, 366..367, 368..369
        // and 370 alone. Each group's panel reaches from its LED object 354 + g down to 34 f below
        // its last slider.
        int first[5] = {359, 363, 366, 368, 370}, last[5] = {362, 365, 367, 369, 370};
        for (int g = 0; g < 5; ++g) {
            Box led = b(354 + g), lo = b(first[g]), hi = b(last[g]);
            (void)lo;
            panelRect(cr, led.x - 8 * f, led.y - 8 * f, led.w + 16 * f, hi.y + hi.h - led.y + 34 * f, f, Hex(0x1C2129), Hex(0x15181E));
        }
        for (int i = 0; i < 12; ++i) {
            // Captions for sliders 359..370 follow the order of kLabels.
            Box sl = b(359 + i);
            CentredText(cr, kLabels[i], sl.x - 18 * f, sl.y + sl.h + 2 * f, sl.w + 36 * f, 16 * f, std::max(8.0, 11 * f), true, kDim);
        }
        Box meter = b(371);
        CentredText(cr, "OUT", meter.x - 10 * f, meter.y + meter.h + 2 * f, meter.w + 20 * f, 16 * f, std::max(8.0, 11 * f), true, kDim);
        Box k = b(352);
        // The panel around object 352 extends 12 f to the left, right and top, and 6 f below.
        panelRect(cr, k.x - 12 * f, k.y - 12 * f, k.w + 24 * f, k.h + 18 * f, f, Hex(0x2A303A), Hex(0x1A1E25));
    }
}

}  // namespace skin
