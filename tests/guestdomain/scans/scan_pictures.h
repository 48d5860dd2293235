// Pictures for the scan tests: a page that compresses like a scanned
// document (dark strokes on light paper with some grain), and the same
// picture as JPEG, PNG and an uncompressed multi-page TIFF written with
// libtiff itself, so that the readers are not only checked against our own
// writer.
#pragma once

#include <png.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "descriptions/jpeg_limit.h"

namespace scantest {

// Deterministic: the same seed gives the same page.
inline RgbImage DocumentPage(int width, int height, uint32_t seed, int grain = 24) {
  RgbImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * height * 3);
  uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const bool stroke = ((x / 7 + y / 11 + static_cast<int>(seed)) % 9 == 0) && (y / 20) % 3 != 2;
      const int base = stroke ? 40 : 225;
      const int value = base + static_cast<int>(state >> 24) % grain - grain / 2;
      uint8_t* p = &image.Pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value);
      p[2] = static_cast<uint8_t>(value + 10 > 255 ? 255 : value + 10);
    }
  }
  return image;
}

inline std::string Png(const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// An uncompressed RGB TIFF with one directory per page.
inline void WriteTiff(const std::string& fileName, const std::vector<RgbImage>& pages) {
  TIFF* tif = TIFFOpen(fileName.c_str(), "w");
  for (const RgbImage& page : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.Width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.Height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    for (int y = 0; y < page.Height; ++y) {
      TIFFWriteScanline(tif,
                        const_cast<uint8_t*>(&page.Pixels[static_cast<size_t>(y) * page.Width * 3]),
                        static_cast<uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}

}  // namespace scantest
