/*
 * Turns an image into a metafile string by working out every size first, since the header states
 * the total before any record is written, and then appending header, window records, bitmap record
 * and end record in that order.
 */
#include "lib/rtf/wmf_writer.h"

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "lib/rtf/wmf_format.h"
#include "platform/rtl/coding.h"

namespace {

void PutRecordHead(std::string* out, uint32_t words, uint16_t function) {
  PutFixed32(out, words);
  PutFixed16(out, function);
}

}  // namespace

std::string ImageToMetafile(const QImage& Image) {
  int32_t w = Image.width(), h = Image.height();
  // Must come before the casts to uint16_t below, which would cut a larger side silently. The
  // limit also keeps pixelBytes within 32 bits: 98304 * 32767 is under 2^32.
  if (w > wmf::kMaxSide || h > wmf::kMaxSide)
    throw EError("Слишком большой размер изображения для метафайла");
  QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
  // Rounds a row up to a multiple of 4 bytes: 5 pixels take 15 bytes, (15 + 3) & ~3 = 16, so one
  // zero follows each row.
  uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(h);
  uint32_t dibWords =
      (wmf::kRecordHead + wmf::kStretchDibParams + wmf::kBitmapInfoSize + pixelBytes + 1) / 2;
  // For a 5 x 2 picture pixelBytes is 32, dibWords (6 + 22 + 40 + 32 + 1) / 2 = 50, and the total
  // 9 + 5 + 5 + 50 + 3 = 72 words.
  uint32_t totalWords = wmf::kHeaderWords + 5 + 5 + dibWords + 3;

  std::string out;
  out.reserve(totalWords * 2);
  PutFixed16(&out, wmf::kTypeMemory);
  PutFixed16(&out, wmf::kHeaderWords);
  PutFixed16(&out, wmf::kVersion);
  PutFixed32(&out, totalWords);
  PutFixed16(&out, 0);
  PutFixed32(&out, std::max<uint32_t>(dibWords, 5));
  PutFixed16(&out, 0);

  PutRecordHead(&out, 5, wmf::kSetWindowOrg);
  PutFixed16(&out, 0);
  PutFixed16(&out, 0);
  PutRecordHead(&out, 5, wmf::kSetWindowExt);
  PutFixed16(&out, static_cast<uint16_t>(h));
  PutFixed16(&out, static_cast<uint16_t>(w));

  PutRecordHead(&out, dibWords, wmf::kStretchDib);
  PutFixed32(&out, wmf::kSrcCopy);
  PutFixed16(&out, 0);
  // Height goes before width and y before x. Source and destination have the same size, so the
  // bitmap fills the window set above without scaling.
  for (int32_t v : {h, w, 0, 0, h, w, 0, 0}) PutFixed16(&out, static_cast<uint16_t>(v));
  PutFixed32(&out, wmf::kBitmapInfoSize);
  PutFixed32(&out, static_cast<uint32_t>(w));
  PutFixed32(&out, static_cast<uint32_t>(h));
  PutFixed16(&out, 1);
  PutFixed16(&out, 24);
  PutFixed32(&out, 0);
  PutFixed32(&out, pixelBytes);
  for (int i = 0; i < 4; ++i) PutFixed32(&out, 0);
  for (int32_t y = h - 1; y >= 0; --y) {
    const uchar* line = rgb.constScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      // Format_RGB888 keeps red first, so the three bytes are taken in reverse.
      out.push_back(static_cast<char>(line[x * 3 + 2]));
      out.push_back(static_cast<char>(line[x * 3 + 1]));
      out.push_back(static_cast<char>(line[x * 3]));
    }
    out.append(rowBytes - static_cast<uint32_t>(w) * 3, '\0');
  }
  if (out.size() % 2 != 0) out.push_back('\0');

  PutRecordHead(&out, 3, wmf::kEof);
  return out;
}
