#include "descriptions/jpeg_limit.h"

#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "descriptions/bmp_format.h"
#include "platform/classes/class_errors.h"
#include "platform/classes/stream.h"

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void Silent(j_common_ptr) {}

ErrorManager* InitErrors(ErrorManager* err) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = OnError;
  err->pub.output_message = Silent;
  err->message[0] = 0;
  return err;
}

// Starts decoding jpeg up to its header; the caller's setjmp catches the
// decoder's errors.
void ReadHeader(jpeg_decompress_struct* cinfo, const std::string& jpeg) {
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(cinfo, TRUE);
}

// Only plain data lives in the frames between setjmp and the decoder's
// calls; false with err->message set when the decoder gave up.
bool DecodeInto(const std::string& jpeg, RgbImage* image, ErrorManager* err) {
  jpeg_decompress_struct cinfo;
  cinfo.err = &InitErrors(err)->pub;
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  ReadHeader(&cinfo, jpeg);
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  jpeg_start_decompress(&cinfo);
  if (static_cast<uint64_t>(cinfo.output_width) * cinfo.output_height > kMaxPicturePixels ||
      cinfo.output_components != 3) {
    std::snprintf(err->message, sizeof err->message, "Unsupported picture size or colour form");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  image->Width = static_cast<int>(cinfo.output_width);
  image->Height = static_cast<int>(cinfo.output_height);
  // JFIF's unit 1 is dots per inch, 2 dots per centimetre, 0 an aspect only.
  if (cinfo.saw_JFIF_marker && cinfo.density_unit != 0 && cinfo.X_density != 0 &&
      cinfo.Y_density != 0) {
    const double perInch = cinfo.density_unit == 2 ? 2.54 : 1.0;
    image->XDpi = static_cast<int>(std::lround(cinfo.X_density * perInch));
    image->YDpi = static_cast<int>(std::lround(cinfo.Y_density * perInch));
  }
  image->Pixels.resize(static_cast<size_t>(image->Width) * image->Height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image->Pixels.data() + static_cast<size_t>(cinfo.output_scanline) *
                                              static_cast<size_t>(image->Width) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool EncodeInto(const RgbImage& image, int quality, unsigned char** out, unsigned long* size,
                ErrorManager* err) {
  jpeg_compress_struct cinfo;
  cinfo.err = &InitErrors(err)->pub;
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.Width);
  cinfo.image_height = static_cast<JDIMENSION>(image.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (image.XDpi > 0 && image.YDpi > 0 && image.XDpi <= 65535 && image.YDpi <= 65535) {
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(image.XDpi);
    cinfo.Y_density = static_cast<UINT16>(image.YDpi);
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row =
        const_cast<JSAMPROW>(image.Pixels.data() + static_cast<size_t>(cinfo.next_scanline) *
                                                       static_cast<size_t>(image.Width) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The first quantization table in natural order; false with err->message
// set when the header cannot be read or has no table.
bool ReadQuantTable(const std::string& jpeg, unsigned (&table)[DCTSIZE2], ErrorManager* err) {
  jpeg_decompress_struct cinfo;
  cinfo.err = &InitErrors(err)->pub;
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  ReadHeader(&cinfo, jpeg);
  const JQUANT_TBL* q = cinfo.quant_tbl_ptrs[0];
  if (q == nullptr) {
    std::snprintf(err->message, sizeof err->message, "No quantization table");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  for (int i = 0; i < DCTSIZE2; ++i) table[i] = q->quantval[i];
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

int EstimateJpegQuality(const std::string& jpeg) {
  // The encoder's standard luminance table at quality 50, natural order.
  static constexpr unsigned kStandard[DCTSIZE2] = {
      16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
  unsigned table[DCTSIZE2];
  ErrorManager err;
  if (!ReadQuantTable(jpeg, table, &err)) {
    throw ELog(EJpegFormatError(std::string(err.message) + ". Некорректный формат файла."), 1);
  }
  int best = 75;
  uint64_t bestDistance = UINT64_MAX;
  for (int quality = 1; quality <= 100; ++quality) {
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    uint64_t distance = 0;
    for (int i = 0; i < DCTSIZE2; ++i) {
      const long scaled = std::clamp((kStandard[i] * scale + 50) / 100, 1L, 255L);
      distance += static_cast<uint64_t>(std::labs(scaled - static_cast<long>(table[i])));
    }
    if (distance < bestDistance) bestDistance = distance, best = quality;
  }
  return best;
}

RgbImage DecodeJpeg(const std::string& jpeg) {
  RgbImage image;
  ErrorManager err;
  if (!DecodeInto(jpeg, &image, &err)) {
    throw ELog(EJpegFormatError(std::string(err.message) + ". Некорректный формат файла."), 1);
  }
  return image;
}

std::string EncodeJpeg(const RgbImage& image, int quality) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ErrorManager err;
  bool ok = EncodeInto(image, quality, &buffer, &size, &err);
  std::string out = ok ? std::string(reinterpret_cast<char*>(buffer), size) : std::string();
  std::free(buffer);
  if (!ok) throw EError(std::string("Ошибка сжатия изображения: ") + err.message);
  return out;
}

RgbImage ShrinkImage(const RgbImage& image, double s) {
  RgbImage out;
  out.Width = std::max(1, static_cast<int>(std::lround(image.Width / s)));
  out.Height = std::max(1, static_cast<int>(std::lround(image.Height / s)));
  // The page keeps its size on paper: fewer dots, fewer dots per inch.
  if (image.XDpi > 0 && image.YDpi > 0) {
    out.XDpi = std::max(1, static_cast<int>(std::lround(image.XDpi / s)));
    out.YDpi = std::max(1, static_cast<int>(std::lround(image.YDpi / s)));
  }
  out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height * 3);
  for (int y = 0; y < out.Height; ++y) {
    int y0 = static_cast<int>(static_cast<int64_t>(y) * image.Height / out.Height);
    int y1 =
        std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.Height / out.Height));
    for (int x = 0; x < out.Width; ++x) {
      int x0 = static_cast<int>(static_cast<int64_t>(x) * image.Width / out.Width);
      int x1 =
          std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.Width / out.Width));
      for (int c = 0; c < 3; ++c) {
        uint64_t sum = 0;
        for (int yy = y0; yy < y1; ++yy) {
          for (int xx = x0; xx < x1; ++xx) {
            sum += image.Pixels[(static_cast<size_t>(yy) * image.Width + xx) * 3 + c];
          }
        }
        uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
        out.Pixels[(static_cast<size_t>(y) * out.Width + x) * 3 + c] =
            static_cast<uint8_t>((sum + n / 2) / n);
      }
    }
  }
  return out;
}

int JpegQualityForRatio(double r) {
  if (r > 100) return 10;
  if (r > 50) return 25;
  if (r > 40) return 50;
  if (r > 25) return 75;
  if (r > 10) return 90;
  return 100;
}

std::string LimitJpegSize(const std::string& source, size_t limit) {
  if (source.empty()) return std::string();
  RgbImage image;
  if (IsBitmap(source)) {
    image = DecodeBitmap(source);
  } else {
    image = DecodeJpeg(source);
    if (source.size() <= limit) return source;
  }
  auto ratio = [&] { return static_cast<double>(image.Width) * image.Height * 3 / limit; };
  if (ratio() > 200) image = ShrinkImage(image, std::sqrt(ratio() / 50));
  int quality = JpegQualityForRatio(ratio());
  std::string out = EncodeJpeg(image, quality);
  if (out.size() > limit) {
    if (quality <= 20) {
      image = ShrinkImage(image, std::sqrt(ratio() / 50));
      quality = JpegQualityForRatio(ratio());
    } else {
      quality -= 10;
    }
    out = EncodeJpeg(image, quality);
  }
  while (out.size() > limit && quality > 20) {
    quality -= 10;
    out = EncodeJpeg(image, quality);
  }
  return out;
}

void LimitJpegSize(TStream& source, size_t limit, TStream& dest) {
  const int64_t size = source.Size();
  if (size > INT32_MAX) throw EReadError(_SReadError);
  std::string bytes(static_cast<size_t>(size), '\0');
  source.SetPosition(0);
  source.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  const std::string out = LimitJpegSize(bytes, limit);
  if (!out.empty()) dest.WriteBuffer(out.data(), static_cast<int32_t>(out.size()));
}
