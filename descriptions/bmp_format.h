// Windows bitmaps (.BMP) that scanners write, read into 24-bit pixels.
//
// Byte layout (little-endian):
//   0   2  "BM"
//   2   4  file size (not relied on)
//   6   4  reserved
//  10   4  offset of the first pixel row from the file start
//  14   4  size of the info header, at least 40
//  18   4  width in pixels, above 0
//  22   4  height in pixels: positive for rows bottom up, negative top down
//  26   2  planes, 1
//  28   2  bits per pixel: 24 (B, G, R) or 32 (B, G, R, unused)
//  30   4  compression: 0 (none); 3 (bit fields) is read as plain 32 bits
//  34.. the rest of the info header, not used here
// Each row holds width pixels and is padded with zero bytes to a multiple of
// 4 bytes.
#pragma once

#include <string>

#include "descriptions/jpeg_limit.h"

inline constexpr size_t kBitmapHeadersSize = 54;

// Starts with "BM" and holds both headers.
bool IsBitmap(const std::string& bytes);
// Raises a logged EError "Некорректный формат точечного рисунка." for a
// damaged or unsupported bitmap (palette and compressed forms).
RgbImage DecodeBitmap(const std::string& bytes);
