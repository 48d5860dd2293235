// The designer's form of an image list's pictures (imglist_format.h).
#include "platform/widgets/imglist_format.h"

#include "platform/rtl/coding.h"

namespace {

constexpr uint16_t kVersion = 0x0101;
constexpr uint16_t kMaskFlag = 0x0001;
// Larger pictures than this are taken for damage.
constexpr int kMaxSide = 256;

// The BMP file at `at`: its bytes by the size in its own header.
bool BitmapAt(const std::string& bytes, size_t at, QImage& image) {
  // The length is tested first, so the subtraction cannot wrap below zero. Six bytes cover the
  // "BM" mark and the 32-bit file size after it.
  if (bytes.size() < at || bytes.size() - at < 6 || bytes[at] != 'B' || bytes[at + 1] != 'M') {
    return false;
  }
  const uint32_t size = DecodeFixed32(bytes.data() + at + 2);
  // The size comes from the data, so it is held to the bytes that are left before Qt reads that
  // far.
  if (size < 6 || size > bytes.size() - at) return false;
  return image.loadFromData(reinterpret_cast<const uchar*>(bytes.data() + at),
                            static_cast<int>(size), "BMP");
}

}  // namespace

bool DecodeImageListData(const std::string& bytes, TImageListData& data) {
  if (bytes.size() < kImageListHeadSize || bytes.compare(0, 2, "IL") != 0 ||
      DecodeFixed16(bytes.data() + 2) != kVersion) {
    return false;
  }
  const int count = DecodeFixed16(bytes.data() + 4);
  data.Width = DecodeFixed16(bytes.data() + 10);
  data.Height = DecodeFixed16(bytes.data() + 12);
  const bool masked = (DecodeFixed16(bytes.data() + 18) & kMaskFlag) != 0;
  // A zero size would give empty tiles, so both sides must lie in 1 to 256.
  if (data.Width < 1 || data.Width > kMaxSide || data.Height < 1 || data.Height > kMaxSide) {
    return false;
  }
  QImage pictures, mask;
  if (!BitmapAt(bytes, kImageListHeadSize, pictures)) return false;
  if (masked) {
    // The mask file follows the picture file directly, so its start is the head plus the size in
    // the first file's header. BitmapAt has already checked that size.
    const size_t maskAt = kImageListHeadSize + DecodeFixed32(bytes.data() + kImageListHeadSize + 2);
    if (!BitmapAt(bytes, maskAt, mask) || mask.size() != pictures.size()) return false;
  }
  pictures = pictures.convertToFormat(QImage::Format_ARGB32);
  data.Images.clear();
  for (int i = 0; i < count; ++i) {
    // Pictures fill rows from left to right: at 16 by 16, the first one of the second row starts
    // at (0, 16).
    const QRect tile((i % kImageListPicturesPerRow) * data.Width,
                     (i / kImageListPicturesPerRow) * data.Height, data.Width, data.Height);
    // A count larger than the sheet can hold fails the whole decoding; data may then be partly
    // filled and must not be used.
    if (!pictures.rect().contains(tile)) return false;
    QImage image = pictures.copy(tile);
    if (masked) {
      for (int y = 0; y < data.Height; ++y)
        for (int x = 0; x < data.Width; ++x)
          if (qGray(mask.pixel(tile.x() + x, tile.y() + y)) > 127) image.setPixel(x, y, 0);
    }
    data.Images.push_back(image);
  }
  return true;
}
