// The picture of a banded cell, kept without the visual layer: the bytes of
// its graphic as a graphic saves itself to a stream (a bitmap as a BMP file,
// an icon as an ICO file, a metafile as a WMF or EMF file; other kinds as
// their image file) with the graphic's kind and size. The drawing side
// decodes the bytes; it also installs ARGraphicDecoder, which checks bytes
// and measures them whenever a picture is loaded.
//
// The text form of a graphic (GraphicToString) is its bytes as upper-case
// hexadecimal pairs without separators.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/persistent.h"

enum class TARGraphicKind : uint8_t { Bitmap, Icon, Metafile, Other };

// The kind that Bytes hold, by their first bytes ("BM"; an icon header; a
// placeable WMF or an EMF header); Other for anything else.
TARGraphicKind ARGraphicKindOf(const std::string& Bytes);

// Checks Bytes as a graphic of Kind and gives its size in pixels; raises
// the visual layer's graphic error for bytes that are no such picture.
// nullptr until the drawing side installs it: pictures are then taken
// unchecked, of size 0 x 0.
using TARGraphicDecoder = void (*)(TARGraphicKind Kind, const std::string& Bytes, int32_t& Width,
                                   int32_t& Height);
extern TARGraphicDecoder ARGraphicDecoder;

// One graphic, or none (Empty). Copies are deep.
class TARPicture : public TPersistent {
  KALO_CLASS(TARPicture, TPersistent)
 public:
  TARPicture() = default;
  explicit TARPicture(TARGraphicKind Kind) : kind_(Kind) {}

  bool Empty() const { return data_.empty(); }
  TARGraphicKind Kind() const { return kind_; }
  const std::string& Data() const { return data_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Takes Bytes as a graphic of this picture's kind (ARGraphicDecoder
  // checks them; on a raise the picture stays as it was). Empty bytes
  // empty it.
  void LoadFromBytes(const std::string& Bytes);
  // Reads the file whole and takes its bytes, the kind by their content.
  // Raises the file stream's open or read error, or the decoder's.
  void LoadFromFile(const std::string& FileName);
  void Clear();
  void Assign(TPersistent* Source) override;

 private:
  void Take(TARGraphicKind Kind, const std::string& Bytes);

  TARGraphicKind kind_ = TARGraphicKind::Bitmap;
  std::string data_;
  int32_t width_ = 0, height_ = 0;
};

// The graphic's bytes, two upper-case hexadecimal digits each.
std::string GraphicToString(const TARPicture& Graphic);
// Pairs of hexadecimal digits (either case) become bytes, which the graphic
// then takes (LoadFromBytes). An odd last digit is the high half of a byte
// whose low half is 0; the first character that is no hexadecimal digit
// ends the bytes, so that a damaged text gives at most what it holds.
void StringToGraphic(const std::string& Text, TARPicture& Graphic);
