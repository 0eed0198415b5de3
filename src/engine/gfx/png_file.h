#pragma once
// Lossless compressed pictures (PNG through libpng): the picture sets ship this way, a tenth of
// their size as BMP, and are decoded once on load into the same pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

namespace nubo {

// Decodes any PNG libpng reads into opaque 0xFFRRGGBB pixels (alpha, palettes and 16-bit
// channels are flattened); an invalid Image on any damage.
Image DecodePng(const uint8_t* data, size_t size);
bool IsPng(const uint8_t* data, size_t size);

// Encodes rows of 0xXXRRGGBB pixels (the top byte ignored) as 8-bit RGB; rowStride in pixels.
// False when libpng fails.
bool EncodePng(const uint32_t* px, int w, int h, size_t rowStride, std::vector<uint8_t>& out);
bool WritePng(const std::string& path, const Image& img);

// A picture file by its content: PNG or BMP. An invalid Image when it is neither or damaged.
Image ReadPicture(const std::string& path);

}  // namespace nubo
