#include "uiframework/forms/reports/rtf_template_drawing.h"

#include <QFontDatabase>
#include <QString>
#include <cmath>
#include <new>

#include "core/exceptions/exceptions.h"
#include "lib/images/img_utils.h"
#include "lib/rtf/rtf_picture.h"
#include "platform/os/codepage.h"
#include "uiframework/reports/rtf_template.h"

namespace {

// The picture's kind by its first bytes: PNG and BMP by their signatures,
// anything else JPEG.
Owned<TGraphic> GraphicOf(const std::string& Bytes) {
  Owned<TGraphic> graphic;
  if (Bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0)
    graphic.reset(new TPNGImage);
  else if (Bytes.rfind("BM", 0) == 0)
    graphic.reset(new TBitmap);
  else
    graphic.reset(new TJPEGImage);
  graphic->LoadFromBytes(Bytes);
  return graphic;
}

void RegisterFont(const std::string& FileName) {
  QFontDatabase::addApplicationFont(QString::fromStdString(os::Cp1251ToUtf8(FileName)));
}

}  // namespace

std::string RtfTemplatePicture(const std::string& Bytes, int32_t Width, int32_t Height,
                               int32_t& ShapeId, int32_t& ShapeZ) {
  Owned<TGraphic> graphic = GraphicOf(Bytes);
  const int32_t w = graphic->Width(), h = graphic->Height();
  if (Width == 0 && Height == 0) {
    Width = w;
    Height = h;
  } else if (Width == 0) {
    Width = h > 0 ? static_cast<int32_t>(std::lround(double(Height) * w / h)) : 0;
  } else if (Height == 0) {
    Height = w > 0 ? static_cast<int32_t>(std::lround(double(Width) * h / w)) : 0;
  }
  const TRect target = MaxScaleRect(TRect{0, 0, Width, Height}, w, h, false);
  std::string rtf;
  try {
    RTFStretchDraw(
        target, *graphic, 300, 300, 0, [&rtf](const std::string& Text) { rtf += Text; }, ShapeId,
        ShapeZ);
  } catch (const std::bad_alloc&) {
    throw EError("Слишком большой размер изображения. Недостаточно памяти.");
  }
  return rtf;
}

void InstallRtfTemplateDrawing(bool Install) {
  RtfPictureProc = Install ? TRtfPictureProc(&RtfTemplatePicture) : TRtfPictureProc();
  RtfRegisterFontProc = Install ? std::function<void(const std::string&)>(&RegisterFont)
                                : std::function<void(const std::string&)>();
}
