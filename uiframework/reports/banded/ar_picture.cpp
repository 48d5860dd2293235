// Cell pictures as bytes, and their hexadecimal text.
#include "uiframework/reports/banded/ar_picture.h"

#include "platform/classes/handle_stream.h"
#include "platform/rtl/hex_digit.h"

TARGraphicDecoder ARGraphicDecoder = nullptr;

TARGraphicKind ARGraphicKindOf(const std::string& Bytes) {
  // A position past the end yields 0x100, which no byte can equal, so short data fails the
  // signature tests without separate length checks. The cast keeps bytes such as 0xD7 from turning
  // negative.
  auto at = [&](size_t i) { return i < Bytes.size() ? static_cast<uint8_t>(Bytes[i]) : 0x100; };
  if (at(0) == 'B' && at(1) == 'M') return TARGraphicKind::Bitmap;
  if (at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0) return TARGraphicKind::Icon;
  if (at(0) == 0xD7 && at(1) == 0xCD && at(2) == 0xC6 && at(3) == 0x9A)
    return TARGraphicKind::Metafile;
  // Four bytes of 1, 0, 0, 0 are too common to identify an EMF, so the " EMF" mark at offset 40 is
  // required as well; 44 is the end of that mark.
  if (at(0) == 1 && at(1) == 0 && at(2) == 0 && at(3) == 0 && Bytes.size() >= 44 &&
      Bytes.compare(40, 4, " EMF") == 0)
    return TARGraphicKind::Metafile;
  return TARGraphicKind::Other;
}

void TARPicture::Take(TARGraphicKind Kind, const std::string& Bytes) {
  int32_t width = 0, height = 0;
  // The decoder writes to locals before any field is touched, so a raise cannot leave the picture
  // half replaced.
  if (!Bytes.empty() && ARGraphicDecoder != nullptr) ARGraphicDecoder(Kind, Bytes, width, height);
  kind_ = Kind;
  data_ = Bytes;
  width_ = width;
  height_ = height;
}

// The kind is kept, not detected from the bytes as LoadFromFile does.
void TARPicture::LoadFromBytes(const std::string& Bytes) { Take(kind_, Bytes); }

void TARPicture::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  const int64_t size = file.Size();
  // A cell picture is read whole; a file beyond what one read can hold is
  // no picture a cell could show.
  if (size > INT32_MAX) throw EReadError(_SReadError);
  std::string bytes(static_cast<size_t>(size), '\0');
  file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  Take(ARGraphicKindOf(bytes), bytes);
}

void TARPicture::Clear() {
  // kind_ survives, so a later LoadFromBytes still uses it.
  data_.clear();
  width_ = height_ = 0;
}

void TARPicture::Assign(TPersistent* Source) {
  auto* source = As<TARPicture>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  kind_ = source->kind_;
  data_ = source->data_;
  width_ = source->width_;
  height_ = source->height_;
}

std::string GraphicToString(const TARPicture& Graphic) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::string& data = Graphic.Data();
  std::string text;
  text.reserve(data.size() * 2);
  // The unsigned type keeps bytes of 0x80 and above from giving a negative index into kDigits.
  for (unsigned char byte : data) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

void StringToGraphic(const std::string& Text, TARPicture& Graphic) {
  std::string bytes;
  bytes.reserve(Text.size() / 2 + 1);
  // "4D5" gives the bytes 4D 50, while "4D5G" gives only 4D. Text that yields no bytes empties
  // Graphic.
  for (size_t i = 0; i < Text.size(); i += 2) {
    const int high = HexDigit(Text[i]);
    if (high < 0) break;
    const int low = i + 1 < Text.size() ? HexDigit(Text[i + 1]) : 0;
    if (low < 0) break;
    bytes += static_cast<char>(high << 4 | low);
  }
  Graphic.LoadFromBytes(bytes);
}
