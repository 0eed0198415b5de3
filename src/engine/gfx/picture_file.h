#pragma once
// Lossless compressed pictures. The picture sets ship packed: the pixels as they lie in memory,
// compressed with Zstandard, a fiftieth of their size as BMP and faster to load than a BMP (a PNG
// of the same pixels takes four times as long, zlib being the limit). PNG files are read and
// written too, for pictures made elsewhere and for the manual.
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

// Packed pictures: "NUBOPIX1", width and height (32 bits, little-endian), then one Zstandard frame
// of the 0xFFRRGGBB pixels, top row first, with its checksum. False when compression fails.
bool EncodePacked(const uint32_t* px, int w, int h, size_t rowStride, std::vector<uint8_t>& out);
Image DecodePacked(const uint8_t* data, size_t size);
bool IsPacked(const uint8_t* data, size_t size);
bool WritePacked(const std::string& path, const Image& img);
inline constexpr const char* kPackedExtension = ".npix";

// A picture file by its content: packed, PNG or BMP. An invalid Image when it is none of them or
// damaged.
Image ReadPicture(const std::string& path);

}  // namespace nubo
