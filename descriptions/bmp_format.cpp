#include "descriptions/bmp_format.h"

#include <cstdint>

#include "platform/rtl/coding.h"

namespace {

[[noreturn]] void RaiseBadBitmap() {
  throw ELog(EError("Некорректный формат точечного рисунка."), 1);
}

}  // namespace

bool IsBitmap(const std::string& bytes) {
  return bytes.size() >= kBitmapHeadersSize && bytes[0] == 'B' && bytes[1] == 'M';
}

RgbImage DecodeBitmap(const std::string& bytes) {
  if (!IsBitmap(bytes)) RaiseBadBitmap();
  const char* p = bytes.data();
  uint32_t offset = DecodeFixed32(p + 10);
  uint32_t infoSize = DecodeFixed32(p + 14);
  auto width = static_cast<int32_t>(DecodeFixed32(p + 18));
  auto height = static_cast<int32_t>(DecodeFixed32(p + 22));
  uint16_t bits = DecodeFixed16(p + 28);
  uint32_t compression = DecodeFixed32(p + 30);
  bool plain = compression == 0 || (compression == 3 && bits == 32);
  if (infoSize < 40 || width <= 0 || height == 0 || height == INT32_MIN || !plain ||
      (bits != 24 && bits != 32)) {
    RaiseBadBitmap();
  }
  bool topDown = height < 0;
  int64_t rows = topDown ? -static_cast<int64_t>(height) : height;
  uint64_t stride = (static_cast<uint64_t>(width) * (bits / 8) + 3) / 4 * 4;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(rows) > (uint64_t{1} << 28) ||
      offset > bytes.size() || stride * static_cast<uint64_t>(rows) > bytes.size() - offset) {
    RaiseBadBitmap();
  }
  RgbImage image;
  image.Width = width;
  image.Height = static_cast<int>(rows);
  image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows) * 3);
  for (int64_t y = 0; y < rows; ++y) {
    const char* row = p + offset + stride * static_cast<uint64_t>(topDown ? y : rows - 1 - y);
    uint8_t* out = image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      const char* px = row + static_cast<size_t>(x) * (bits / 8);
      out[x * 3] = static_cast<uint8_t>(px[2]);
      out[x * 3 + 1] = static_cast<uint8_t>(px[1]);
      out[x * 3 + 2] = static_cast<uint8_t>(px[0]);
    }
  }
  return image;
}
