// Opening picture files by their first bytes rather than their names, turning
// graphics into bitmaps, and fitting a picture into a box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/graphic.h"
#include "platform/widgets/graphics.h"

// True when Stream starts with "BM" (a Windows bitmap). False for nil. The
// stream is left at position 0.
bool CheckBitmap(TStream* Stream);
// True when Stream starts with the eight bytes of the PNG signature. The
// stream is left at position 0.
bool CheckPNG(TStream* Stream);

// A new bitmap that the caller owns: a copy of Graphic's pixels.
Owned<TBitmap> GetBitmapFrom(TGraphic& Graphic);

// The picture of Stream (from position 0) as a 24-bit bitmap: a BMP by its
// signature, anything else decoded as JPEG. Nil for a nil or empty stream;
// bytes that do not decode raise EInvalidGraphic.
Owned<TBitmap> ReadJpegOrBitmap(TStream* Stream);

// The picture in file FileName: PNG and BMP by their signatures, anything
// else as JPEG. A file that cannot be opened raises the stream's open error;
// one that cannot be read or decoded raises EError "Некорректный формат
// графического файла: "<name>"".
Owned<TGraphic> OpenGraphic(const std::string& FileName);
// The same picture as a bitmap.
Owned<TBitmap> OpenBitmap(const std::string& FileName);

// The box of a W x H picture fitted into Rect keeping its proportions and
// centred there; with NoEnlarge the picture is never drawn larger than W x H.
// A box side or picture side below 1 counts as 1.
TRect MaxScaleRect(const TRect& Rect, int32_t W, int32_t H, bool NoEnlarge);
