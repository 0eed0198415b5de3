#pragma once
// Pictures in memory and the few drawing operations the program needs: copy a rectangle with a
// raster operation, fill, set a pixel, clip. Pixels are 0xAARRGGBB; alpha is ignored by the
// raster operations and kept opaque.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/big_buffer.h"

namespace nubo {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    Rect intersect(const Rect& o) const;
    Rect unite(const Rect& o) const;  // bounding box; an empty side yields the other
    bool operator==(const Rect&) const = default;
};

// Raster operations of the window system's blit, by the names the logic uses.
enum class Rop { Copy, And, Or, Xor, AndNot /* dest AND NOT src */, Black };

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t, BigBufferAllocator<uint32_t>> px;

    Image() = default;
    Image(int width, int height, uint32_t fill = 0xFF000000u);
    bool valid() const { return w > 0 && h > 0; }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    uint32_t& at(int x, int y) { return px[size_t(y) * w + x]; }
    Rect bounds() const { return {0, 0, w, h}; }
};

// Copy src's rectangle (sx, sy, w, h) to dst at (dx, dy), clipped to both pictures and to clip.
void Blit(Image& dst, int dx, int dy, int w, int h, const Image& src, int sx, int sy,
          Rop rop = Rop::Copy, const Rect* clip = nullptr);
void Fill(Image& dst, const Rect& r, uint32_t colour, const Rect* clip = nullptr);
void SetPixel(Image& dst, int x, int y, uint32_t colour, const Rect* clip = nullptr);

// Reads and writes uncompressed 24- and 32-bit BMP files; the picture sets use them.
// Returns an invalid Image on any damage.
Image ReadBmp(const std::string& path);
Image DecodeBmp(const uint8_t* data, size_t size);
bool WriteBmp(const std::string& path, const Image& img);

// One picture as the picture store's ALoad fills it. The handle indexes the store's table.
struct PictureRecord {
    int Handle = -1;
    int Width = 0;
    int Height = 0;
    int Value1 = 0, Value2 = 0;  // passed on to the graphics library unread
    std::string FileName;       // path of the picture file
};

}  // namespace nubo
