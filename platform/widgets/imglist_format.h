// The pictures of an image list as the form designer stores them (the
// binary property "Bitmap" of a stored image list). Little-endian:
//
//   0   2  "IL"
//   2   2  version, 0x0101
//   4   2  pictures in the list
//   6   2  pictures the list has room for
//   8   2  growth step
//  10   2  width of a picture in pixels
//  12   2  height
//  14   4  background colour
//  18   2  flags: 0x0001 a mask follows the pictures; the rest the colour depth
//  20   8  four overlay indexes
//  28      the pictures: a BMP file (its size at its offset 2), four pictures
//          to a row, left to right and top to bottom
//  28 + that size, with the mask flag: a BMP file of the same layout whose
//          white pixels are the transparent ones
#pragma once

#include <QImage>
#include <string>
#include <vector>

inline constexpr size_t kImageListHeadSize = 28;
inline constexpr int kImageListPicturesPerRow = 4;

struct TImageListData {
  int Width = 0;
  int Height = 0;
  std::vector<QImage> Images;  // ARGB, transparent where the mask says
};

// False, with `data` unspecified, for bytes that are not this layout or
// whose pictures cannot be read; never reads past `bytes`.
bool DecodeImageListData(const std::string& bytes, TImageListData& data);
