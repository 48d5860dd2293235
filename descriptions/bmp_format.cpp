/*
 * Decodes a bitmap held in memory into top-down RGB pixels, three bytes each. DecodeBitmap first
 * has ReadLayout check the headers, then loads the palette, and only then touches pixel data.
 * Run-length pictures go through DecodeRuns, which yields palette indexes; the others are read row
 * by row, with Channel extracting the colours of 16- and 32-bit pixels. Damage found at any step
 * ends in the one error of RaiseBadBitmap.
 */
#include "descriptions/bmp_format.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/coding.h"

namespace {

[[noreturn]] void RaiseBadBitmap() {
  throw ELog(EError("Некорректный формат точечного рисунка."), 1);
}

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
class Channel {
 public:
  // Derives shift and maximum from the mask: 0x7C00 gives shift 10 and maximum 31. A zero mask is
  // accepted, and its channel then reads 0 for every pixel.
  explicit Channel(uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = __builtin_ctz(mask);
    max_ = mask >> shift_;
    if ((max_ & (max_ + 1)) != 0) RaiseBadBitmap();  // not one run of bits
  }
  uint8_t Of(uint32_t pixel) const {
    if (max_ == 0) return 0;
    const uint64_t v = (pixel & mask_) >> shift_;
    // Adding half the maximum rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
    return static_cast<uint8_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  uint32_t mask_;
  int shift_ = 0;
  uint64_t max_ = 0;
};

struct Layout {
  uint32_t offset = 0;
  int32_t width = 0;
  int64_t rows = 0;
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = 0;
  uint32_t xPerMetre = 0, yPerMetre = 0;  // pixels per metre; 0 when unnamed
};

Layout ReadLayout(const std::string& bytes) {
  // IsBitmap also guarantees 54 bytes, which covers all the fixed offsets read here and the colour
  // count in ReadPalette.
  if (!IsBitmap(bytes)) RaiseBadBitmap();
  const char* p = bytes.data();
  Layout l;
  l.offset = DecodeFixed32(p + 10);
  const uint32_t infoSize = DecodeFixed32(p + 14);
  l.width = static_cast<int32_t>(DecodeFixed32(p + 18));
  const auto height = static_cast<int32_t>(DecodeFixed32(p + 22));
  l.bits = DecodeFixed16(p + 28);
  l.compression = DecodeFixed32(p + 30);
  const bool bitsKnown =
      l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 16 || l.bits == 24 || l.bits == 32;
  const bool compressionFits = l.compression == 0 || (l.compression == 1 && l.bits == 8) ||
                               (l.compression == 2 && l.bits == 4) ||
                               (l.compression == 3 && (l.bits == 16 || l.bits == 32));
  // INT32_MIN is refused because its positive counterpart does not fit the int that holds the
  // image height.
  if (infoSize < 40 || l.width <= 0 || height == 0 || height == INT32_MIN || !bitsKnown ||
      !compressionFits) {
    RaiseBadBitmap();
  }
  l.xPerMetre = DecodeFixed32(p + 38);
  l.yPerMetre = DecodeFixed32(p + 42);
  l.topDown = height < 0;
  l.rows = l.topDown ? -static_cast<int64_t>(height) : height;
  // Runs always go bottom up.
  if (l.topDown && (l.compression == 1 || l.compression == 2)) RaiseBadBitmap();
  // This limit comes before any pixel buffer is sized. Run-length data needs it most, since a few
  // bytes may stand for a large picture and no data size can be demanded.
  if (static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.rows) > kMaxPicturePixels ||
      l.offset > bytes.size()) {
    RaiseBadBitmap();
  }
  return l;
}

std::vector<Rgb> ReadPalette(const std::string& bytes, const Layout& l) {
  if (l.bits > 8) return {};
  // Held in 64 bits so that adding 14 to a large header size cannot wrap.
  const uint64_t infoSize = DecodeFixed32(bytes.data() + 14);
  uint64_t count = DecodeFixed32(bytes.data() + 46);
  // Zero stands for the full palette, for example 16 colours at 4 bits. A smaller count is
  // allowed, and an index beyond it is caught when a pixel uses it.
  if (count == 0) count = uint64_t{1} << l.bits;
  if (count > 256) RaiseBadBitmap();
  const uint64_t at = 14 + infoSize;
  if (at > bytes.size() || count * 4 > bytes.size() - at) RaiseBadBitmap();
  std::vector<Rgb> palette(count);
  for (uint64_t i = 0; i < count; ++i) {
    const char* c = bytes.data() + at + i * 4;
    palette[i] = {static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[1]),
                  static_cast<uint8_t>(c[0])};
  }
  return palette;
}

// The palette indexes that the runs give, rows top down; `data` is what
// follows the pixel offset.
std::vector<uint8_t> DecodeRuns(std::string_view data, const Layout& l) {
  const auto width = static_cast<size_t>(l.width);
  const auto rows = static_cast<size_t>(l.rows);
  std::vector<uint8_t> indexes(width * rows, 0);
  const bool four = l.compression == 2;
  size_t at = 0, x = 0, y = 0;  // y counts from the bottom row
  auto need = [&](size_t n) {
    // The subtraction cannot wrap because `at` never passes data.size(); the clamp after a literal
    // run keeps this true.
    if (data.size() - at < n) RaiseBadBitmap();
  };
  auto put = [&](uint8_t index) {
    // Pixels beyond the row's end are dropped but still counted in x; they do not spill into the
    // next row. The row is flipped here, so the result is top down.
    if (x < width && y < rows) indexes[(rows - 1 - y) * width + x] = index;
    ++x;
  };
  // Data that ends between two pairs simply ends the picture, even without an end mark; a lone
  // last byte raises.
  while (at < data.size() && y < rows) {
    need(2);
    const auto n = static_cast<uint8_t>(data[at]);
    const auto v = static_cast<uint8_t>(data[at + 1]);
    at += 2;
    if (n > 0) {
      // With 4 bits, n = 3 and v = 0x12 give the indexes 1, 2, 1.
      for (int i = 0; i < n; ++i) put(four ? (i % 2 == 0 ? v >> 4 : v & 0x0F) : v);
    } else if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      need(2);
      // The move is relative to the current place, and the skipped pixels keep index 0.
      x += static_cast<uint8_t>(data[at]);
      y += static_cast<uint8_t>(data[at + 1]);
      at += 2;
    } else {
      // Five 4-bit indexes take 3 bytes, and the padding below advances by 4.
      const size_t literal = four ? (v + 1) / 2 : v;
      need(literal);
      for (int i = 0; i < v; ++i) {
        const auto b = static_cast<uint8_t>(data[at + (four ? i / 2 : i)]);
        put(four ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
      }
      at += literal + literal % 2;
      if (at > data.size()) at = data.size();  // the pad of the last run may be missing
    }
  }
  return indexes;
}

// The bit-field masks of 16- and 32-bit pixels.
void Masks(const std::string& bytes, const Layout& l, uint32_t masks[3]) {
  if (l.compression == 3) {
    if (bytes.size() < kBitmapHeadersSize + 12) RaiseBadBitmap();
    for (int i = 0; i < 3; ++i) masks[i] = DecodeFixed32(bytes.data() + kBitmapHeadersSize + 4 * i);
  } else if (l.bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  }
}

}  // namespace

bool IsBitmap(const std::string& bytes) {
  return bytes.size() >= kBitmapHeadersSize && bytes[0] == 'B' && bytes[1] == 'M';
}

RgbImage DecodeBitmap(const std::string& bytes) {
  const Layout l = ReadLayout(bytes);
  const std::vector<Rgb> palette = ReadPalette(bytes, l);
  const auto width = static_cast<size_t>(l.width);
  const auto rows = static_cast<size_t>(l.rows);
  // The offset was checked against the size in ReadLayout, as substr throws beyond the end. The
  // view borrows `bytes`.
  const std::string_view data = std::string_view(bytes).substr(l.offset);
  const bool runs = l.compression == 1 || l.compression == 2;
  // Rows beyond the data are damage: refused before anything is allocated.
  const uint64_t stride = (static_cast<uint64_t>(width) * l.bits + 31) / 32 * 4;
  if (!runs && stride * rows > data.size()) RaiseBadBitmap();
  RgbImage image;
  image.Width = l.width;
  image.Height = static_cast<int>(l.rows);
  // Below 1 or above a million dots per inch a count is damage, not a scan.
  if (l.xPerMetre >= 40 && l.yPerMetre >= 40 && l.xPerMetre < 40000000 && l.yPerMetre < 40000000) {
    // Converts dots per metre to dots per inch: 3780 gives 96.
    image.XDpi = static_cast<int>(std::lround(l.xPerMetre * 0.0254));
    image.YDpi = static_cast<int>(std::lround(l.yPerMetre * 0.0254));
  }
  image.Pixels.resize(width * rows * 3);
  auto set = [&](size_t x, size_t y, Rgb c) {
    uint8_t* out = image.Pixels.data() + (y * width + x) * 3;
    out[0] = c.r, out[1] = c.g, out[2] = c.b;
  };
  auto colour = [&](unsigned index) {
    if (index >= palette.size()) RaiseBadBitmap();
    return palette[index];
  };

  if (runs) {
    const std::vector<uint8_t> indexes = DecodeRuns(data, l);
    for (size_t y = 0; y < rows; ++y)
      for (size_t x = 0; x < width; ++x) set(x, y, colour(indexes[y * width + x]));
    return image;
  }

  uint32_t masks[3] = {};
  if (l.bits >= 16) Masks(bytes, l, masks);
  // Up to 8 bits and at 24 bits the masks are zero or unused by the pixel loop. Building the
  // channels here checks the masks once, before any pixel is read.
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  for (size_t y = 0; y < rows; ++y) {
    const char* row = data.data() + stride * (l.topDown ? y : rows - 1 - y);
    for (size_t x = 0; x < width; ++x) {
      switch (l.bits) {
        case 1:
        case 4:
        case 8: {
          const size_t bit = x * l.bits;
          const auto b = static_cast<uint8_t>(row[bit / 8]);
          // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 shifts by 4 and x = 1
          // by 0.
          const unsigned shift = 8 - l.bits - bit % 8;
          set(x, y, colour((b >> shift) & ((1u << l.bits) - 1)));
          break;
        }
        case 24:
          set(x, y,
              {static_cast<uint8_t>(row[x * 3 + 2]), static_cast<uint8_t>(row[x * 3 + 1]),
               static_cast<uint8_t>(row[x * 3])});
          break;
        default: {
          const uint32_t px =
              l.bits == 16 ? DecodeFixed16(row + x * 2) : DecodeFixed32(row + x * 4);
          set(x, y, {red.Of(px), green.Of(px), blue.Of(px)});
        }
      }
    }
  }
  return image;
}
