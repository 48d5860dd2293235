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
//  28   2  bits per pixel: 1, 4, 8 (palette indexes), 16, 24 (B, G, R) or 32
//  30   4  compression: 0 none; 1 run lengths of 8-bit indexes; 2 run lengths
//          of 4-bit indexes; 3 bit fields (16 and 32 bits)
//  34   4  size of the pixel data (not relied on)
//  38   8  resolution (not used here)
//  46   4  colours in the palette; 0 is all that the bits can index
//  50   4  important colours (not used here)
//  54  12  with bit fields: the red, green and blue masks
//  14 + info header size: the palette, 4 bytes a colour (B, G, R, unused)
//
// Without compression each row holds width pixels and is padded with zero
// bytes to a multiple of 4 bytes. 16-bit pixels without bit fields are
// 5-5-5 (red in bits 10-14); 32-bit pixels are B, G, R, unused.
//
// Run lengths go bottom up: a pair (n > 0, v) gives n pixels of index v (with
// 4 bits, the two indexes of v in turn); (0, 0) ends a row, (0, 1) the
// picture, (0, 2, dx, dy) moves right and up; (0, n >= 3) is followed by n
// literal indexes, padded to an even number of bytes. Pixels that the runs
// never reach take palette colour 0.
#pragma once

#include <string>

#include "descriptions/jpeg_limit.h"

inline constexpr size_t kBitmapHeadersSize = 54;

// Starts with "BM" and holds both headers.
bool IsBitmap(const std::string& bytes);
// Raises a logged EError "Некорректный формат точечного рисунка." for a
// damaged or unsupported bitmap (an older info header, other compressions,
// a palette index beyond the palette, runs cut short).
RgbImage DecodeBitmap(const std::string& bytes);
