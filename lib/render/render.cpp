#include "lib/render/render.h"

#include <QFontMetricsF>
#include <cmath>

#include "lib/images/dots.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/qt_text.h"

QFont ToQFont(const tLogFont& Font, QPaintDevice* Device) {
  QFont font(ToQString(Font.Name));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(std::max(1, Font.Height < 0 ? -Font.Height : Font.Height));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(Font.Weight, 1, 1000)));
  font.setItalic(Font.Italic);
  font.setUnderline(Font.Underline);
  int32_t width = Font.Width < 0 ? -Font.Width : Font.Width;
  if (width > 0) {
    // Device fonts give the average character width; Qt gives a stretch
    // against the font's own width at that height.
    double natural = QFontMetricsF(font, Device).averageCharWidth();
    if (natural > 0) font.setStretch(std::clamp(static_cast<int>(width * 100 / natural), 1, 4000));
  }
  return font;
}

tTextMetric MetricsOf(const QFont& Font, QPaintDevice* Device) {
  QFontMetricsF metrics = Device != nullptr ? QFontMetricsF(Font, Device) : QFontMetricsF(Font);
  tTextMetric m;
  m.Height = static_cast<int32_t>(std::ceil(metrics.height()));
  m.Ascent = static_cast<int32_t>(std::ceil(metrics.ascent()));
  m.Descent = static_cast<int32_t>(std::ceil(metrics.descent()));
  m.AveCharWidth = static_cast<int32_t>(std::nearbyint(metrics.averageCharWidth()));
  return m;
}

QString OemToQString(const std::string& Text) {
  std::u16string wide = os::Cp866ToUtf16(Text);
  for (char16_t& c : wide)
    if (c == 0x00A0) c = u' ';
  return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

TColor ColorToRGB(TColor Color) {
  if ((Color & 0xFF000000) == 0) return Color;
  switch (Color & 0xFF) {
    case 5:   // window
    case 14:  // highlighted text
      return clWhite;
    case 15:  // button face
      return clSilver;
    case 16:  // button shadow
    case 17:  // grey text
      return clGray;
    default:
      return clBlack;
  }
}

tARender::tARender() = default;
tARender::~tARender() = default;

void tARender::SetInterLine(tUnits Units, double Value) {
  if (Units == unInch) {
    interLine_ = Value;
  } else {
    int32_t x, y;
    GetResolution(x, y);
    interLine_ = y > 0 ? Value / y : 0;
  }
}

double tARender::GetInterLine(tUnits Units) {
  if (Units == unInch) return interLine_;
  int32_t x, y;
  GetResolution(x, y);
  return y * interLine_;
}

tLogFont tARender::MakeLogFont(const tFontInfo& FontInfo, TCharGroup Group) {
  tLogFont font;
  double sizeY = FontInfo.GetFontSizeY();
  bool subSuper = FontInfo.Has(styDnLine) || FontInfo.Has(styUpLine);
  if (Group == chGraph) {
    // Box-drawing glyphs are taller than letters: they must join the lines
    // above and below, so the cell is filled at the full line height.
    if (!subSuper)
      font.Height = -TruncDots(sizeY * 4 / 3);
    else if (FontInfo.ScaleSubSuper)
      font.Height = -TruncDots(sizeY / 0.625);
    else
      font.Height = -TruncDots(sizeY);
    font.Width = -(TruncDots(FontInfo.GetFontSizeX()) + 1);
  } else {
    font.Height = -TruncDots(sizeY);
    font.Width = -TruncDots(FontInfo.GetFontSizeX());
    font.Weight = FontInfo.GetWeight();
    font.Italic = FontInfo.Has(styItalic);
    font.Underline = FontInfo.Has(styUnderLine);
  }
  font.Color = FontInfo.Color;
  font.Orientation = FontInfo.Orientation;
  font.Name = FontInfo.EffectiveName();
  return font;
}

void tARender::SelectFont(tFontInfo* FontInfo, TCharGroup Group) {
  fontInfo_ = FontInfo;
  SetFont(MakeLogFont(*FontInfo, Group));
  if (!IsValidFontName())
    throw Exception(
        Format("Шрифт \"%s\" не установлен в системе.", FontInfo->EffectiveName().c_str()));
}

int32_t tARender::TextWidth(const std::string& Text) {
  return TruncDots(static_cast<double>(Text.size()) *
                   (fontInfo_ != nullptr ? fontInfo_->GetCharSizeX() : 0));
}
