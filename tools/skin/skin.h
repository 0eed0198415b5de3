#pragma once
// The skin generator's shared pieces: a picture being drawn, the set being made, and the drawing
// routines of backgrounds and object looks.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program/screen_state.h"

namespace skin {

// One layout's picture set.
struct Set {
    char letter;          // 'A', 'C', 'E', 'G', 'I'
    int width, height;    // layout size
    int scale;            // LayoutScale: coordinates are scaled by scale / 40
    double f;             // scale / 40.0
    nubo::Screen screen;  // the objects as the program reads them for this layout
    std::string dir;      // output folder, ending with "/"
};

// A cairo picture in memory.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int w = 0, h = 0;
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

bool WritePicture(const std::string& path, const Canvas& c);  // a packed picture
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Colours.
struct Rgb { double r, g, b; };
Rgb Hex(uint32_t rgb);
void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Text centred in a box; size in pixels.
void CentredText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size,
                 bool bold, Rgb colour);
void LeftText(cairo_t* cr, const std::string& text, double x, double y, double size, bool bold, Rgb colour);
// Text whose end stands at x = right.
void RightText(cairo_t* cr, const std::string& text, double right, double y, double size, bool bold, Rgb colour);

// The background of a scene (scene bit) over the whole layout, drawn in layout pixels.
void DrawSceneBackground(cairo_t* cr, const Set& set, int sceneBit);
// One object's look (0 passive, 1 active, 2 alternate) with its top-left corner at (x, y).
void DrawLook(cairo_t* cr, const Set& set, int number, int look, double x, double y);
// True when the object has a look of its own (placeholders for areas have none).
bool HasLook(const Set& set, int number);

// Extras: knobs, slider picture, logos, info picture, palette picture, recording bar, intro,
// cursors, block textures and the palette file.
void DrawSetExtras(const Set& set);
void DrawProgramExtras(const std::string& programDir);
Rgb GroupColour(int group);  // sound groups 1..12

}  // namespace skin
