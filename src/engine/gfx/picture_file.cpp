/*
 * Converts pictures between Image and three file forms: PNG through libpng, packed files (a
 * 16-byte header and one Zstandard frame of the raw pixels) and BMP, which is left to ReadBmp.
 * ReadPicture picks the form from a file's first 16 bytes. libpng reports errors by longjmp, so
 * decodeRows and encodeRows, which set the jump point, hold nothing with a destructor. The libpng
 * structs and buffers belong to their callers, whose wrappers free them on every exit. The Write
 * functions encode into memory first, then write the file with WriteFileAtomically.
 */
#include "engine/gfx/picture_file.h"

#include <png.h>
#include <zstd.h>

#include <csetjmp>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace nubo {

// The 8-byte signature; shorter input is refused before libpng looks at it.
bool IsPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

namespace {

// libpng's read cursor over the caller's bytes; at never passes size.
struct MemoryIn {
    const uint8_t* data;
    size_t size, at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<MemoryIn*>(png_get_io_ptr(png));
    // Written as n > size - at so the sum cannot wrap; png_error reaches fail, which jumps back
    // into decodeRows.
    if (n > in->size - in->at) png_error(png, "cut short");
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
}

void quiet(png_structp, png_const_charp) {}

// Must not return to libpng: it jumps to the setjmp in decodeRows, which then returns false.
[[noreturn]] void fail(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }

// Frees the read struct and its info on every way out of DecodePng.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngRead() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Any PNG as 8-bit RGB or RGBA rows. libpng leaves by longjmp on an error: everything with a
// destructor lives in the caller.
bool decodeRows(png_structp png, png_infop info, Image* img, std::vector<uint8_t>* row,
                std::vector<png_bytep>* rows) {
    // Non-zero when fail jumps back here; img may then be half filled, and DecodePng drops it.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    png_set_expand(png);  // palettes, grey below 8 bits and tRNS to 8-bit channels
    // After expand, strip_16 and gray_to_rgb, every file arrives as 8-bit RGB, plus alpha when it
    // has alpha or tRNS: 3 or 4 channels.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) return false;
    // Adam7 files take seven passes, and row-by-row reading would have to repeat every row per
    // pass, so they go through png_read_image instead.
    const int passes = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ? 7 : 1;
    *img = Image(int(w), int(h));
    row->resize(size_t(w) * size_t(channels));
    if (passes == 1) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, row->data(), nullptr);
            uint32_t* out = &img->px[size_t(y) * w];
            const uint8_t* p = row->data();
            // Stepping by channels skips an alpha byte; every pixel is made opaque.
            for (png_uint_32 x = 0; x < w; ++x, p += channels)
                out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    } else {
        // Interlaced files are rare here: all rows at once, then converted.
        row->resize(size_t(w) * size_t(channels) * h);
        rows->resize(h);
        // Row pointers into one buffer: row y starts y * w * channels bytes in.
        for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = row->data() + size_t(y) * w * size_t(channels);
        png_read_image(png, rows->data());
        for (png_uint_32 y = 0; y < h; ++y) {
            const uint8_t* p = (*rows)[y];
            for (png_uint_32 x = 0; x < w; ++x, p += channels)
                img->px[size_t(y) * w + x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    // Reads the chunks after the image data, so damage there still fails the decode.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

// Opaque 0xFFRRGGBB pixels; an alpha channel is dropped, as the raster operations drop it.
Image DecodePng(const uint8_t* data, size_t size) {
    if (!IsPng(data, size)) return {};
    PngRead r;
    // fail takes libpng's errors and quiet takes its warnings.
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!r.png) return {};
    r.info = png_create_info_struct(r.png);
    if (!r.info) return {};
    // The chunks' CRCs (over the compressed bytes, cheap) catch damage; zlib's Adler-32 over every
    // decoded byte would cost a tenth of the decoding and catch nothing more.
#ifdef PNG_IGNORE_ADLER32
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    // libpng then refuses larger headers itself, inside png_read_info.
    png_set_user_limits(r.png, 16384, 16384);
    MemoryIn in{data, size, 0};
    png_set_read_fn(r.png, &in, readFromMemory);
    Image img;
    // Declared here, outside the jump, so their destructors run normally.
    std::vector<uint8_t> row;
    std::vector<png_bytep> rows;
    if (!decodeRows(r.png, r.info, &img, &row, &rows)) return {};
    return img;
}

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void noFlush(png_structp) {}

// Kept free of C++ objects with destructors: libpng leaves it by longjmp on an error.
bool encodeRows(png_structp png, png_infop info, const uint32_t* px, int w, int h, size_t rowStride,
                std::vector<uint8_t>* out) {
    // No error handler was given to png_create_write_struct, so libpng's default one longjmps back
    // here on any failure.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Flat areas and gradients: "up" and "sub" find them, and decode faster than Paeth.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // A uint32_t 0xXXRRGGBB lies in memory as B, G, R, X on a little-endian machine; bgr swaps
    // this to R, G, B, and the filler after it tells libpng to skip the fourth byte.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < h; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(px + size_t(y) * rowStride));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool EncodePng(const uint32_t* px, int w, int h, size_t rowStride, std::vector<uint8_t>& out) {
    out.clear();
    if (w <= 0 || h <= 0 || !px) return false;
    PngWrite s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s.png) return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) return false;
    return encodeRows(s.png, s.info, px, w, h, rowStride, &out);
}

bool WritePng(const std::string& path, const Image& img) {
    std::vector<uint8_t> bytes;
    // A whole Image's rows lie back to back, so its stride is its width.
    if (!img.valid() || !EncodePng(img.px.data(), img.w, img.h, size_t(img.w), bytes)) return false;
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

namespace {

constexpr char kPackedMagic[8] = {'N', 'U', 'B', 'O', 'P', 'I', 'X', '1'};
// Eight magic bytes, then the width at 8 and the height at 12.
constexpr size_t kPackedHeader = 16;

void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t getLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

bool IsPacked(const uint8_t* data, size_t size) {
    // Only the magic is checked here; DecodePacked checks the sizes and the content.
    return size >= kPackedHeader && std::memcmp(data, kPackedMagic, sizeof kPackedMagic) == 0;
}

// Level 9: within a few per cent of the strongest levels' size, at a fraction of their time.
bool EncodePacked(const uint32_t* px, int w, int h, size_t rowStride, std::vector<uint8_t>& out) {
    out.clear();
    if (w <= 0 || h <= 0 || !px) return false;
    // A tightly packed copy with the top byte forced to 0xFF, so decoding yields opaque pixels
    // directly and needs no stride.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = px[size_t(y) * rowStride + size_t(x)] | 0xFF000000u;
    const size_t bytes = pixels.size() * 4;
    // compressBound is the worst case, so one call always has room; out shrinks to the real size
    // at the end.
    out.resize(kPackedHeader + ZSTD_compressBound(bytes));
    std::memcpy(out.data(), kPackedMagic, sizeof kPackedMagic);
    putLe32(out.data() + 8, uint32_t(w));
    putLe32(out.data() + 12, uint32_t(h));
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    if (!cctx) return false;
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 9);
    // The frame carries a checksum of its content, which ZSTD_decompress checks.
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    // The frame records its content size, which DecodePacked compares before decoding.
    size_t n = ZSTD_compress2(cctx, out.data() + kPackedHeader, out.size() - kPackedHeader, pixels.data(), bytes);
    ZSTD_freeCCtx(cctx);
    if (ZSTD_isError(n)) return false;
    out.resize(kPackedHeader + n);
    return true;
}

// Straight into the picture's pixels: no row buffer, no conversion.
Image DecodePacked(const uint8_t* data, size_t size) {
    if (!IsPacked(data, size)) return {};
    uint32_t w = getLe32(data + 8), h = getLe32(data + 12);
    // At the cap a picture is 16384 * 16384 * 4 bytes, which is 1 GiB.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return {};
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // An unknown-size or error result never equals bytes, so a frame of another size is refused
    // before the picture is allocated.
    if (ZSTD_getFrameContentSize(data + kPackedHeader, size - kPackedHeader) != bytes) return {};
    Image img{int(w), int(h)};
    size_t n = ZSTD_decompress(img.px.data(), bytes, data + kPackedHeader, size - kPackedHeader);
    // An error, or a shorter result such as a cut-short frame gives, yields an invalid Image.
    if (ZSTD_isError(n) || n != bytes) return {};
    return img;
}

bool WritePacked(const std::string& path, const Image& img) {
    std::vector<uint8_t> bytes;
    if (!img.valid() || !EncodePacked(img.px.data(), img.w, img.h, size_t(img.w), bytes)) return false;
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

Image ReadPicture(const std::string& path) {
    struct stat st{};
    int fd = OpenRegularFile(path, false, &st);
    if (fd < 0) return {};
    uint8_t sig[kPackedHeader];
    // The first 16 bytes cover both signatures: PNG needs 8 of them, a packed header all 16.
    ssize_t got0 = pread(fd, sig, sizeof sig, 0);
    bool png = got0 >= 8 && IsPng(sig, 8);
    bool packed = got0 == ssize_t(sizeof sig) && IsPacked(sig, sizeof sig);
    // Neither signature matched: the descriptor is closed first, since ReadBmp opens the path
    // itself.
    if (!png && !packed) {
        close(fd);
        return ReadBmp(path);
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    // pread may return fewer bytes than asked, so it loops; an error or an early end stops it.
    while (got < bytes.size()) {
        ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    // A file that shrank after it was opened, or a failed read, is refused.
    if (got != bytes.size()) return {};
    return packed ? DecodePacked(bytes.data(), bytes.size()) : DecodePng(bytes.data(), bytes.size());
}

}  // namespace nubo
