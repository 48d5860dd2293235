// Scan pictures in and out of their file formats for the export: the format
// told by the first bytes, PNG, Windows bitmaps and the pages of a TIFF file
// decoded to RGB pixels (JPEG through descriptions/jpeg_limit.h), and the
// multi-page TIFF whose pages are JPEG-compressed, which the state system
// takes as one attachment.
//
// Everything works on bytes in memory; the callers read and write the files.
// Every decoder checks the picture's pixel count against kMaxPicturePixels
// before it allocates the pixels, so a damaged header cannot ask for
// gigabytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/exceptions/exceptions.h"
#include "descriptions/jpeg_limit.h"

// The image format numbers that the stored scans and the export use.
inline constexpr int32_t kScanFormatUnknown = 0;
inline constexpr int32_t kScanFormatTIFF = 1;
inline constexpr int32_t kScanFormatGIF = 2;
inline constexpr int32_t kScanFormatJPEG = 3;
inline constexpr int32_t kScanFormatBMP = 6;
inline constexpr int32_t kScanFormatPNG = 8;

// A picture that the decoder cannot read.
class EScanFormatError : public ESException {
  KALO_EXCEPTION(EScanFormatError, ESException)
 public:
  using ESException::ESException;
};

// The format whose signature the bytes begin with: TIFF ("II*\0" or
// "MM\0*"), JPEG (FF D8 FF), PNG, GIF ("GIF8"), BMP ("BM"); else unknown.
int32_t DetectScanFormat(const std::string& bytes);

// Raises EScanFormatError with the decoder's text. An alpha channel is laid
// over white.
RgbImage DecodePng(const std::string& bytes);
// A picture of the given format (a TIFF gives its first page); other
// formats raise EScanFormatError "Формат изображения не поддерживается".
RgbImage DecodeScan(const std::string& bytes, int32_t format);

// The picture at Width x Height (each at least 1): made smaller by the mean
// of the pixels each new pixel covers, made larger by interpolating
// between the four nearest pixels, so that neither blocks nor gaps appear.
RgbImage ResampleScan(const RgbImage& image, int Width, int Height);

// The pages of a TIFF file, read one at a time.
class TTiffPages {
 public:
  // Reads the directory chain; raises EScanFormatError for bytes that are
  // no TIFF. `bytes` must outlive the reader.
  explicit TTiffPages(const std::string& bytes);
  ~TTiffPages();
  TTiffPages(const TTiffPages&) = delete;
  TTiffPages& operator=(const TTiffPages&) = delete;

  int Count() const { return count_; }
  // Page `index` (from 0) as RGB; raises EScanFormatError for a page that
  // cannot be decoded.
  RgbImage Page(int index);

 private:
  struct State;
  std::unique_ptr<State> state_;
  int count_ = 0;
};

// A multi-page TIFF built page by page in memory; each page is stored
// JPEG-compressed (YCbCr, as a JPEG file stores it) with its own quality.
class TJpegTiffWriter {
 public:
  TJpegTiffWriter();
  ~TJpegTiffWriter();
  TJpegTiffWriter(const TJpegTiffWriter&) = delete;
  TJpegTiffWriter& operator=(const TJpegTiffWriter&) = delete;

  // Raises EScanFormatError when the encoder refuses.
  void AppendPage(const RgbImage& image, int quality);
  int PageCount() const { return pages_; }
  // The whole file; the writer takes no more pages after it.
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
  int pages_ = 0;
};
