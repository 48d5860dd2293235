// Scanned pictures (documents, photos of guests) are kept as JPEG within a
// byte limit: a picture above the limit is compressed harder and, when far
// above it, made smaller first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"

class TStream;

// Larger pictures than this are taken as damaged headers, not as scans.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 28;

// A picture that is no readable JPEG.
class EJpegFormatError : public ESException {
  KALO_EXCEPTION(EJpegFormatError, ESException)
 public:
  using ESException::ESException;
};

// 24-bit pixels, rows top down, three bytes (R, G, B) a pixel.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
  // Dots per inch across and down; 0 when the file names no resolution.
  // Scans carry it so that a page printed or read by OCR keeps its size.
  int XDpi = 0;
  int YDpi = 0;
};

// Raises EJpegFormatError "<decoder's message>. Некорректный формат файла."
RgbImage DecodeJpeg(const std::string& jpeg);
std::string EncodeJpeg(const RgbImage& image, int quality);
// The quality (1..100) whose standard luminance table lies nearest to the
// picture's first quantization table, so that a re-encoded scan keeps the
// compression it came with. Raises EJpegFormatError as DecodeJpeg.
int EstimateJpegQuality(const std::string& jpeg);
// The picture made 1/s of its size on each side (sides rounded, at least 1
// pixel), each new pixel the mean of the pixels it covers.
RgbImage ShrinkImage(const RgbImage& image, double s);
// The quality for a ratio of raw size to limit: above 100 gives 10, above 50
// 25, above 40 50, above 25 75, above 10 90, else 100.
int JpegQualityForRatio(double ratio);

// A JPEG version of the JPEG or Windows-bitmap `source` not larger than
// `limit` where the steps reach it (it may stay larger at the lowest
// quality); a JPEG within the limit comes back unchanged, an empty source
// gives an empty result.
std::string LimitJpegSize(const std::string& source, size_t limit);
// The same from the whole of `source` (read from its start) into `dest` at
// its position; an empty source writes nothing. Stream errors pass through.
void LimitJpegSize(TStream& source, size_t limit, TStream& dest);
