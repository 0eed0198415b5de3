/*
 * Reads and writes PNG pictures with libpng. Decoding uses the simplified png_image API, which
 * converts any PNG to BGRA straight into the Image's pixels; encoding uses the low-level write API
 * into memory. ReadPicture takes a file as PNG by its first 8 bytes and otherwise hands it to
 * ReadBmp.
 */
#include "engine/gfx/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace nubo {

bool IsPng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

Image DecodePng(const uint8_t* data, size_t size) {
    if (!IsPng(data, size)) return {};
    png_image pi;
    // The simplified API wants a zeroed png_image with its version set.
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&pi, data, size)) return {};
    // From here on the png_image holds libpng's memory, so each early exit frees it.
    if (pi.width == 0 || pi.height == 0 || pi.width > 16384 || pi.height > 16384) {
        png_image_free(&pi);
        return {};
    }
    // B, G, R, A in memory is 0xAARRGGBB on this little-endian machine. The files we write have
    // no alpha (it comes out 0xFF); another file's alpha is dropped, as the raster operations do.
    const bool hasAlpha = (pi.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    pi.format = PNG_FORMAT_BGRA;
    Image img(int(pi.width), int(pi.height));
    // Row stride 0 gives rows of exactly width pixels, the Image's layout; the null background
    // matters only when alpha is composed away, which BGRA does not do.
    if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) {
        png_image_free(&pi);
        return {};
    }
    // A file with alpha keeps it through BGRA, so the top byte is forced to make every pixel
    // opaque.
    if (hasAlpha)
        for (uint32_t& p : img.px) p |= 0xFF000000u;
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
    // libpng's default error handler, used since none was given, longjmps back here on any
    // failure.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Flat areas and gradients: "up" and "sub" find them, and decode faster than Paeth.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Memory order is B, G, R, X: bgr turns it into R, G, B, and the filler after it tells libpng
    // to drop the fourth byte.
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
    // Empty or missing pixels fail before any libpng struct is made.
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
    if (!img.valid() || !EncodePng(img.px.data(), img.w, img.h, size_t(img.w), bytes)) return false;
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

Image ReadPicture(const std::string& path) {
    struct stat st{};
    int fd = OpenRegularFile(path, false, &st);
    if (fd < 0) return {};
    uint8_t sig[8];
    // A file shorter than 8 bytes, or one without the signature, is tried as BMP.
    bool png = pread(fd, sig, sizeof sig, 0) == ssize_t(sizeof sig) && IsPng(sig, sizeof sig);
    if (!png) {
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
    // A short read, such as from a file that shrank after opening, is refused.
    if (got != bytes.size()) return {};
    return DecodePng(bytes.data(), bytes.size());
}

}  // namespace nubo
