// Turns a picture the program wrote (BMP) into a PNG for the user guide, optionally scaled down to
// a width: nubo_png IN.bmp OUT.png [WIDTH].
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/image.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: nubo_png IN.bmp OUT.png [WIDTH]\n");
        return 2;
    }
    nubo::Image img = nubo::ReadBmp(argv[1]);
    if (!img.valid()) {
        std::fprintf(stderr, "nubo_png: %s is no picture this tool reads\n", argv[1]);
        return 1;
    }
    int width = argc == 4 ? std::atoi(argv[3]) : img.w;
    if (width <= 0 || width > img.w) width = img.w;
    int height = int((int64_t(img.h) * width + img.w / 2) / img.w);

    // Cairo's RGB24 keeps a pixel as the native 32-bit word 0x00RRGGBB: the picture's own layout.
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.w, img.h);
    unsigned char* data = cairo_image_surface_get_data(src);
    int stride = cairo_image_surface_get_stride(src);
    for (int y = 0; y < img.h; ++y)
        std::memcpy(data + size_t(y) * size_t(stride), &img.px[size_t(y) * size_t(img.w)], size_t(img.w) * 4);
    cairo_surface_mark_dirty(src);

    cairo_surface_t* out = src;
    if (width != img.w) {
        out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(out);
        cairo_scale(cr, double(width) / img.w, double(height) / img.h);
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_status_t status = cairo_surface_write_to_png(out, argv[2]);
    if (out != src) cairo_surface_destroy(out);
    cairo_surface_destroy(src);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "nubo_png: cannot write %s: %s\n", argv[2], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
