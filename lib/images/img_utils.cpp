/*
 * Opens pictures by content: the leading bytes pick PNG or BMP, and JPEG takes whatever is left,
 * so bytes that are no picture fail in its decoder. The checks share a reader that rewinds the
 * stream before and after, which lets one check follow another and the decoder start at position
 * 0. Bitmap results are new objects or the decoded one itself, handed to the caller as owner.
 */
#include "lib/images/img_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "lib/images/dots.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"

namespace {

// Reads the first Count bytes of Stream (fewer when shorter) and rewinds it.
std::string Lead(TStream& Stream, int32_t Count) {
  std::string bytes(static_cast<size_t>(Count), '\0');
  Stream.SetPosition(0);
  // A negative count from Read becomes 0; a short stream gives a short string, which then equals
  // no signature.
  bytes.resize(static_cast<size_t>(std::max(0, Stream.Read(bytes.data(), Count))));
  Stream.SetPosition(0);
  return bytes;
}

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

Owned<TGraphic> ReadGraphic(TStream& Stream) {
  Owned<TGraphic> graphic;
  if (CheckPNG(&Stream))
    graphic = MakeOwned<TPNGImage>();
  else if (CheckBitmap(&Stream))
    graphic = MakeOwned<TBitmap>();
  else
    graphic = MakeOwned<TJPEGImage>();
  graphic->LoadFromStream(Stream);
  return graphic;
}

}  // namespace

bool CheckBitmap(TStream* Stream) { return Stream != nullptr && Lead(*Stream, 2) == "BM"; }

bool CheckPNG(TStream* Stream) {
  return Stream != nullptr && Lead(*Stream, 8) == std::string(kPngSignature, 8);
}

Owned<TBitmap> GetBitmapFrom(TGraphic& Graphic) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->Assign(&Graphic);
  return bitmap;
}

Owned<TBitmap> ReadJpegOrBitmap(TStream* Stream) {
  if (Stream == nullptr || Stream->Size() == 0) return nullptr;
  Owned<TBitmap> bitmap;
  if (CheckBitmap(Stream)) {
    bitmap = MakeOwned<TBitmap>();
    bitmap->LoadFromStream(*Stream);
  } else {
    auto jpeg = MakeOwned<TJPEGImage>();
    jpeg->LoadFromStream(*Stream);
    bitmap = GetBitmapFrom(*jpeg);
  }
  bitmap->SetPixelFormat24();
  return bitmap;
}

Owned<TGraphic> OpenGraphic(const std::string& FileName) {
  // Opened outside the try, so an open error keeps its own class instead of turning into the
  // format error below.
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  try {
    return ReadGraphic(stream);
  } catch (const Exception&) {
    throw EError(Format("Некорректный формат графического файла: \"%s\"", FileName.c_str()));
  }
}

Owned<TBitmap> OpenBitmap(const std::string& FileName) {
  Owned<TGraphic> graphic = OpenGraphic(FileName);
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic.get())) {
    // Released before it is wrapped again, as two owners would free the bitmap twice.
    graphic.release();
    return Owned<TBitmap>(bitmap);
  }
  return GetBitmapFrom(*graphic);
}

TRect MaxScaleRect(const TRect& Rect, int32_t W, int32_t H, bool NoEnlarge) {
  int32_t boxW = std::max(1, Rect.Right - Rect.Left);
  int32_t boxH = std::max(1, Rect.Bottom - Rect.Top);
  W = std::max(1, W);
  H = std::max(1, H);
  int32_t w, h;
  // The tighter side decides: a 400 x 100 picture in a 200 x 100 box compares 2 with 1, takes w =
  // 200 and h = 50, and is moved down by 25.
  if (static_cast<double>(W) / boxW > static_cast<double>(H) / boxH) {
    w = boxW;
    h = RoundDots(static_cast<double>(boxW) * H / W);
  } else {
    h = boxH;
    w = RoundDots(static_cast<double>(boxH) * W / H);
  }
  if (NoEnlarge) {
    w = std::min(w, W);
    h = std::min(h, H);
  }
  TRect out;
  out.Left = Rect.Left + (boxW - w) / 2;
  out.Top = Rect.Top + (boxH - h) / 2;
  out.Right = out.Left + w;
  out.Bottom = out.Top + h;
  return out;
}
