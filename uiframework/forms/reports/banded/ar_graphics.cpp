// Cell pictures decoded by Qt's readers, under their allocation limit, so
// a damaged picture in a stored template ends as a graphic error.
#include "uiframework/forms/reports/banded/ar_graphics.h"

#include "platform/widgets/forms.h"
#include "platform/widgets/graphic.h"
#include "uiframework/forms/reports/banded/ar_form_utils.h"
#include "uiframework/reports/banded/ar_rep_common.h"

namespace {

const char* FormatOf(TARGraphicKind Kind) {
  switch (Kind) {
    case TARGraphicKind::Bitmap:
      return "BMP";
    case TARGraphicKind::Icon:
      return "ICO";
    case TARGraphicKind::Metafile:
      return "WMF";
    case TARGraphicKind::Other:
      break;
  }
  // With a null format Qt's reader works out the type from the bytes.
  return nullptr;  // by content
}

QImage Decode(TARGraphicKind Kind, const std::string& Bytes) {
  QImage image;
  const char* format = FormatOf(Kind);
  // The size is checked before the cast, as loadFromData takes an int.
  if (Bytes.empty() || Bytes.size() > INT32_MAX ||
      !image.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()),
                          static_cast<int>(Bytes.size()), format))
    throw EInvalidGraphic(std::string("Некорректные данные изображения ") + (format ? format : ""));
  return image;
}

// The whole picture is decoded just for its size, so damaged bytes raise here too.
void DecodeSize(TARGraphicKind Kind, const std::string& Bytes, int32_t& Width, int32_t& Height) {
  const QImage image = Decode(Kind, Bytes);
  Width = image.width();
  Height = image.height();
}

}  // namespace

// Clearing removes the decoder and empties the bitmap cache, but keeps the pixels per inch. When
// there is no screen to ask, the earlier value stays as well.
void InstallBandedGridDrawing(bool Install) {
  ARGraphicDecoder = Install ? &DecodeSize : nullptr;
  if (!Install) FreeARBitmapCache();
  if (Install && Screen() != nullptr && Screen()->PixelsPerInch() > 0)
    ARScreenPixelsPerInch = Screen()->PixelsPerInch();
}

QImage ARGraphicImage(const TARPicture& Picture) {
  // Decode raises on empty bytes, so an empty picture has to be answered before it.
  if (Picture.Empty()) return QImage();
  return Decode(Picture.Kind(), Picture.Data());
}
