#include "guestdomain/scans/scan_codecs.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "descriptions/bmp_format.h"
#include "descriptions/tiff_memory.h"

namespace {

bool StartsWith(const std::string& bytes, const char* signature, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

bool TooManyPixels(uint64_t width, uint64_t height) {
  return width == 0 || height == 0 || width * height > kMaxPicturePixels;
}

[[noreturn]] void RaiseTiff(const TiffMemoryFile& file, const char* what) {
  throw EScanFormatError(std::string(what) + (file.error.empty() ? "" : ": " + file.error));
}

}  // namespace

int32_t DetectScanFormat(const std::string& bytes) {
  if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4)) return kScanFormatTIFF;
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return kScanFormatJPEG;
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) return kScanFormatPNG;
  if (StartsWith(bytes, "GIF8", 4)) return kScanFormatGIF;
  if (StartsWith(bytes, "BM", 2)) return kScanFormatBMP;
  return kScanFormatUnknown;
}

RgbImage DecodePng(const std::string& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw EScanFormatError(std::string("PNG: ") + image.message);
  }
  if (TooManyPixels(image.width, image.height)) {
    png_image_free(&image);
    throw EScanFormatError("PNG: недопустимый размер изображения");
  }
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.Width = static_cast<int>(image.width);
  out.Height = static_cast<int>(image.height);
  // White under transparent parts: the buffer is the background.
  out.Pixels.assign(PNG_IMAGE_SIZE(image), 0xFF);
  if (!png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr)) {
    throw EScanFormatError(std::string("PNG: ") + image.message);
  }
  return out;
}

RgbImage DecodeScan(const std::string& bytes, int32_t format) {
  switch (format) {
    case kScanFormatJPEG:
      return DecodeJpeg(bytes);
    case kScanFormatPNG:
      return DecodePng(bytes);
    case kScanFormatBMP:
      return DecodeBitmap(bytes);
    case kScanFormatTIFF: {
      TTiffPages pages(bytes);
      if (pages.Count() == 0) throw EScanFormatError("TIFF: нет страниц");
      return pages.Page(0);
    }
    default:
      throw EScanFormatError("Формат изображения не поддерживается");
  }
}

RgbImage ResampleScan(const RgbImage& image, int Width, int Height) {
  Width = std::max(Width, 1);
  Height = std::max(Height, 1);
  if (Width <= image.Width && Height <= image.Height) {
    return ShrinkImage(image, static_cast<double>(image.Width) / Width);
  }
  RgbImage out;
  out.Width = Width;
  out.Height = Height;
  if (image.XDpi > 0 && image.YDpi > 0) {
    out.XDpi = std::max(1, static_cast<int>(std::lround(image.XDpi * Width / image.Width)));
    out.YDpi = std::max(1, static_cast<int>(std::lround(image.YDpi * Height / image.Height)));
  }
  out.Pixels.resize(static_cast<size_t>(Width) * Height * 3);
  // Pixel centres map onto pixel centres.
  const double sx = static_cast<double>(image.Width) / Width;
  const double sy = static_cast<double>(image.Height) / Height;
  for (int y = 0; y < Height; ++y) {
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, image.Height - 1.0);
    const int y0 = static_cast<int>(fy);
    const int y1 = std::min(y0 + 1, image.Height - 1);
    const double wy = fy - y0;
    for (int x = 0; x < Width; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, image.Width - 1.0);
      const int x0 = static_cast<int>(fx);
      const int x1 = std::min(x0 + 1, image.Width - 1);
      const double wx = fx - x0;
      auto at = [&](int px, int py, int c) {
        return static_cast<double>(
            image.Pixels[(static_cast<size_t>(py) * image.Width + px) * 3 + c]);
      };
      for (int c = 0; c < 3; ++c) {
        const double top = at(x0, y0, c) * (1 - wx) + at(x1, y0, c) * wx;
        const double bottom = at(x0, y1, c) * (1 - wx) + at(x1, y1, c) * wx;
        out.Pixels[(static_cast<size_t>(y) * Width + x) * 3 + c] =
            static_cast<uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
      }
    }
  }
  return out;
}

namespace {

// The page's resolution in dots per inch, when its tags name one in inches
// or centimetres (a unit of none is an aspect ratio only).
void ReadTiffResolution(TIFF* Tif, RgbImage& Image) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(Tif, TIFFTAG_XRESOLUTION, &x) != 1 ||
      TIFFGetField(Tif, TIFFTAG_YRESOLUTION, &y) != 1)
    return;
  TIFFGetFieldDefaulted(Tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (unit == RESUNIT_NONE || !(x > 0 && x < 1e6f) || !(y > 0 && y < 1e6f)) return;
  const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  Image.XDpi = static_cast<int>(std::lround(x * perInch));
  Image.YDpi = static_cast<int>(std::lround(y * perInch));
}

}  // namespace

struct TTiffPages::State {
  TiffMemoryFile file;
  TIFF* tif = nullptr;
};

TTiffPages::TTiffPages(const std::string& bytes) : state_(std::make_unique<State>()) {
  state_->file.in = &bytes;
  state_->tif = OpenTiffMemory(&state_->file, "rm");
  if (state_->tif == nullptr) RaiseTiff(state_->file, "TIFF не прочитан");
  // The library stops at a directory chain that loops or runs off the file.
  count_ = TIFFNumberOfDirectories(state_->tif);
}

TTiffPages::~TTiffPages() {
  if (state_->tif != nullptr) TIFFClose(state_->tif);
}

RgbImage TTiffPages::Page(int index) {
  TIFF* tif = state_->tif;
  state_->file.error.clear();
  if (index < 0 || index >= count_ || !TIFFSetDirectory(tif, static_cast<tdir_t>(index))) {
    RaiseTiff(state_->file, "Страница TIFF не найдена");
  }
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (TooManyPixels(width, height)) throw EScanFormatError("TIFF: недопустимый размер страницы");
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    RaiseTiff(state_->file, "Страница TIFF не прочитана");
  }
  RgbImage out;
  out.Width = static_cast<int>(width);
  out.Height = static_cast<int>(height);
  ReadTiffResolution(tif, out);
  out.Pixels.resize(raster.size() * 3);
  uint8_t* p = out.Pixels.data();
  for (uint32_t pixel : raster) {
    *p++ = static_cast<uint8_t>(TIFFGetR(pixel));
    *p++ = static_cast<uint8_t>(TIFFGetG(pixel));
    *p++ = static_cast<uint8_t>(TIFFGetB(pixel));
  }
  return out;
}

struct TJpegTiffWriter::State {
  std::string bytes;
  TiffMemoryFile file;
  TIFF* tif = nullptr;
};

TJpegTiffWriter::TJpegTiffWriter() : state_(std::make_unique<State>()) {
  state_->file.out = &state_->bytes;
  state_->tif = OpenTiffMemory(&state_->file, "w");
  if (state_->tif == nullptr) RaiseTiff(state_->file, "TIFF не создан");
}

TJpegTiffWriter::~TJpegTiffWriter() {
  if (state_->tif != nullptr) TIFFClose(state_->tif);
}

void TJpegTiffWriter::AppendPage(const RgbImage& image, int quality) {
  TIFF* tif = state_->tif;
  if (tif == nullptr) throw EScanFormatError("TIFF уже завершён");
  state_->file.error.clear();
  // Strips of whole 16-line blocks, as the 2x2 subsampled JPEG coder needs.
  constexpr uint32_t kRowsPerStrip = 256;
  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(pages_), static_cast<uint16_t>(0));
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.Width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.Height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
  TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
  TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(quality, 1, 100));
  TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
  if (image.XDpi > 0 && image.YDpi > 0) {
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.XDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.YDpi));
  }
  const size_t row = static_cast<size_t>(image.Width) * 3;
  std::vector<uint8_t> line(row);
  for (int y = 0; y < image.Height; ++y) {
    std::memcpy(line.data(), image.Pixels.data() + y * row, row);
    if (TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) {
      RaiseTiff(state_->file, "Страница TIFF не записана");
    }
  }
  if (!TIFFWriteDirectory(tif)) RaiseTiff(state_->file, "Страница TIFF не записана");
  ++pages_;
}

std::string TJpegTiffWriter::Finish() {
  if (state_->tif != nullptr) {
    TIFFClose(state_->tif);
    state_->tif = nullptr;
  }
  if (!state_->file.error.empty()) RaiseTiff(state_->file, "TIFF не записан");
  return std::move(state_->bytes);
}
