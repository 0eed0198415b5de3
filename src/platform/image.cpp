/*
 * Keeps pictures as rows of 0xAARRGGBB words and draws into them: rectangle arithmetic, a blit
 * with raster operations, fills and single pixels, each clipped to the destination, to an optional
 * clip rectangle and, for a blit, to the source. BMP reading runs through readBmpLayout, which
 * checks the headers against the file size and finds the pixel rows, then decodeRows, which turns
 * rows of bytes into picture rows. DecodeBmp does this over a buffer in memory and ReadBmp over a
 * file, a block of rows at a time. WriteBmp writes any valid picture as a 24-bit bottom-up file.
 */
#include "platform/image.h"

#include <algorithm>
#include <cstring>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace nubo {

// Takes the larger of the two left and top edges and the smaller of the right and bottom edges:
// {0,0,10,10} with {5,5,10,10} gives {5,5,5,5}. Rectangles that do not overlap give a zero size at
// that corner, which empty() reports.
Rect Rect::intersect(const Rect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Empty rectangles are handled first so that a zero-size rectangle at some far corner does not
// stretch the box; the box of {0,0,10,10} and {20,0,10,10} is {0,0,30,10}.
Rect Rect::unite(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Negative sizes become 0, so the pixel count never wraps; every pixel starts as fill, which is
// opaque black unless given.
Image::Image(int width, int height, uint32_t fill)
    : w(std::max(0, width)), h(std::max(0, height)), px(size_t(w) * h, fill) {}

void Blit(Image& dst, int dx, int dy, int w, int h, const Image& src, int sx, int sy, Rop rop,
          const Rect* clip) {
    // Clip the destination rectangle, then shift the source by what was cut away.
    Rect d{dx, dy, w, h};
    d = d.intersect(dst.bounds());
    if (clip) d = d.intersect(*clip);
    // The source picture placed in destination coordinates: with dx 10 and sx 4, source column 0
    // lands at 6, so a destination column of 6 or more reads inside it. Black reads no source and
    // so is not limited by it.
    if (rop != Rop::Black) d = d.intersect(Rect{dx - sx, dy - sy, src.w, src.h});
    if (d.empty()) return;
    for (int y = d.y; y < d.y + d.h; ++y) {
        uint32_t* out = &dst.px[size_t(y) * dst.w + d.x];
        if (rop == Rop::Black) {
            std::fill(out, out + d.w, 0xFF000000u);
            continue;
        }
        // The destination point (x, y) reads source (x - dx + sx, y - dy + sy), which the clipping
        // above keeps inside src.
        const uint32_t* in = &src.px[size_t(y - dy + sy) * src.w + (d.x - dx + sx)];
        switch (rop) {
            case Rop::Copy: std::memcpy(out, in, size_t(d.w) * 4); break;
            // Each logical operation forces the result's alpha to opaque, whatever the two inputs
            // held.
            case Rop::And: for (int i = 0; i < d.w; ++i) out[i] = (out[i] & in[i]) | 0xFF000000u; break;
            case Rop::Or: for (int i = 0; i < d.w; ++i) out[i] = out[i] | in[i] | 0xFF000000u; break;
            case Rop::Xor: for (int i = 0; i < d.w; ++i) out[i] = (out[i] ^ in[i]) | 0xFF000000u; break;
            case Rop::AndNot: for (int i = 0; i < d.w; ++i) out[i] = (out[i] & ~in[i]) | 0xFF000000u; break;
            case Rop::Black: break;
        }
    }
}

// Writes colour exactly as given, alpha included, unlike the raster operations of Blit, which
// force it opaque.
void Fill(Image& dst, const Rect& r, uint32_t colour, const Rect* clip) {
    Rect d = r.intersect(dst.bounds());
    if (clip) d = d.intersect(*clip);
    if (d.empty()) return;
    for (int y = d.y; y < d.y + d.h; ++y) {
        uint32_t* out = &dst.px[size_t(y) * dst.w + d.x];
        std::fill(out, out + d.w, colour);
    }
}

// Points outside the picture or outside the clip are ignored rather than written.
void SetPixel(Image& dst, int x, int y, uint32_t colour, const Rect* clip) {
    if (x < 0 || y < 0 || x >= dst.w || y >= dst.h) return;
    if (clip && !clip->contains(x, y)) return;
    dst.at(x, y) = colour;
}

// Reads little-endian fields; the top byte is widened to uint32_t before the shift by 24 so that
// it is not shifted into an int's sign bit.
static uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
static uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

namespace {

// Where a BMP's pixels lie, from its headers; invalid (w == 0) on any damage.
struct BmpLayout {
    int w = 0, h = 0;
    bool topDown = false;
    size_t step = 0, stride = 0, pixOffset = 0;
};

// Reads fields at fixed offsets in the 14-byte file header and the info header after it; any
// failed check returns the layout with w still 0, which callers treat as damage.
BmpLayout readBmpLayout(const uint8_t* head, size_t headBytes, size_t fileSize) {
    BmpLayout l;
    // 54 bytes covers the file header and a 40-byte info header, the smallest accepted.
    if (headBytes < 54 || head[0] != 'B' || head[1] != 'M') return l;
    uint32_t pixOffset = le32(head + 10);
    uint32_t hdrSize = le32(head + 14);
    if (hdrSize < 40 || 14 + size_t(hdrSize) > fileSize) return l;
    int32_t w = int32_t(le32(head + 18));
    int32_t hRaw = int32_t(le32(head + 22));
    uint16_t bpp = le16(head + 28);
    uint32_t compression = le32(head + 30);
    // A negative height marks rows stored top-down; either sign is capped at 16384, as is the
    // width.
    if (w <= 0 || w > 16384 || hRaw == 0 || hRaw < -16384 || hRaw > 16384) return l;
    if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3)) return l;
    l.topDown = hRaw < 0;
    l.h = l.topDown ? -hRaw : hRaw;
    l.step = bpp / 8;
    // Rows are padded to whole 4-byte words: a 3-pixel 24-bit row needs 9 bytes and takes 12.
    l.stride = (size_t(w) * l.step + 3) & ~size_t(3);
    l.pixOffset = pixOffset;
    // pixOffset is checked first so the subtraction cannot wrap, and the rows are compared against
    // what remains rather than summed; w is set only once every check has passed.
    if (pixOffset > fileSize || l.stride * size_t(l.h) > fileSize - pixOffset) return l;
    l.w = w;
    return l;
}

// Decodes the rows [first, first + count) in file order.
void decodeRows(Image& img, const BmpLayout& l, const uint8_t* rows, int first, int count) {
    for (int i = 0; i < count; ++i) {
        int fileRow = first + i;
        const uint8_t* p = rows + l.stride * size_t(i);
        // Bottom-up files store the last picture row first: file row 0 of a 100-row picture
        // becomes y 99.
        int y = l.topDown ? fileRow : l.h - 1 - fileRow;
        uint32_t* out = &img.px[size_t(y) * size_t(l.w)];
        // Pixels are stored blue, green, red; a 32-bit pixel's fourth byte is skipped by the step,
        // and the result is made opaque.
        for (int x = 0; x < l.w; ++x, p += l.step)
            out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
}

}  // namespace

Image DecodeBmp(const uint8_t* data, size_t size) {
    // The whole buffer stands for both the headers and the file, so its size bounds the pixel
    // data.
    BmpLayout l = readBmpLayout(data, size, size);
    if (l.w == 0) return {};
    Image img(l.w, l.h);
    decodeRows(img, l, data + l.pixOffset, 0, l.h);
    return img;
}

// Reads the rows through a small buffer rather than the whole file: a picture set's BMP is up to
// 11 MB, and a buffer that size is fresh memory to fault in on every first read.
Image ReadBmp(const std::string& path) {
    struct stat st{};
    int fd = OpenRegularFile(path, false, &st);
    if (fd < 0) return {};
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return {};
    }
    // Closes the stream, and with it fd, on every return below.
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    const size_t fileSize = size_t(st.st_size);
    // The header checks read only the first 54 bytes; a file shorter than that fills less of head
    // and is rejected.
    uint8_t head[256];
    size_t headBytes = std::fread(head, 1, sizeof head, f);
    BmpLayout l = readBmpLayout(head, headBytes, fileSize);
    if (l.w == 0) return {};
    Image img(l.w, l.h);
    // Rows start at pixOffset, which need not follow the headers directly.
    if (std::fseek(f, long(l.pixOffset), SEEK_SET) != 0) return {};
    // About 256 KiB of rows per read, at least one row: a stride of 12000 bytes gives 21 rows per
    // read.
    const int rowsPerRead = int(std::max<size_t>(1, (size_t(256) << 10) / l.stride));
    std::vector<uint8_t> buf(l.stride * size_t(std::min(rowsPerRead, l.h)));
    for (int first = 0; first < l.h; first += rowsPerRead) {
        int count = std::min(rowsPerRead, l.h - first);
        // A short read, as from a file shorter than st_size reported, gives an invalid picture
        // rather than one partly decoded.
        if (std::fread(buf.data(), l.stride, size_t(count), f) != size_t(count)) return {};
        decodeRows(img, l, buf.data(), first, count);
    }
    return img;
}

bool WriteBmp(const std::string& path, const Image& img) {
    if (!img.valid()) return false;
    // Always 3 bytes a pixel, padded to 4-byte words: a width of 5 gives 15 bytes and a stride of
    // 16.
    size_t stride = (size_t(img.w) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> out(54 + stride * img.h, 0);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i)); };
    out[0] = 'B'; out[1] = 'M';
    // Header fields at their BMP offsets: whole file size, pixels from byte 54, a 40-byte info
    // header, then the width and a positive height, so rows go bottom-up.
    put32(2, uint32_t(out.size())); put32(10, 54); put32(14, 40);
    put32(18, uint32_t(img.w)); put32(22, uint32_t(img.h));
    // One plane and 24 bits per pixel; the compression field at 30 stays 0.
    out[26] = 1; out[28] = 24;
    put32(34, uint32_t(stride * img.h)); put32(38, 2835); put32(42, 2835);
    for (int y = 0; y < img.h; ++y) {
        // Picture row y goes to file row h - 1 - y, and only the low three bytes are written, so
        // alpha is dropped.
        uint8_t* row = out.data() + 54 + stride * size_t(img.h - 1 - y);
        for (int x = 0; x < img.w; ++x) {
            uint32_t c = img.at(x, y);
            row[x * 3] = uint8_t(c); row[x * 3 + 1] = uint8_t(c >> 8); row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return WriteFileAtomically(path, out.data(), out.size());
}

}  // namespace nubo
