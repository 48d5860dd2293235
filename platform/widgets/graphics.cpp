/*
 * Maps stored colour numbers and fonts to Qt and paints through a canvas. Colours go through
 * ToQColor, which either splits the RGB bytes or looks an index up in the application palette.
 * TFont, TPen and TBrush hold values and report changes; the canvas reads them afresh when it
 * draws, so a change shows from the next call on. Drawing methods get their QPainter from
 * Painter(), which prefers a borrowed one and otherwise opens one on the device, so one of the two
 * must be set before drawing.
 */
#include "platform/widgets/graphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"

namespace {

// Values are 0x00BBGGRR, so clRed is 0x0000FF. The scheme entries are negative: clSystemColor is a
// negative int32_t and keeps its sign when widened to int64_t.
const std::vector<std::pair<std::string, int64_t>> kColorIdents = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clSystemColor | 0},
    {"clBackground", clSystemColor | 1},
    {"clActiveCaption", clSystemColor | 2},
    {"clInactiveCaption", clSystemColor | 3},
    {"clMenu", clSystemColor | 4},
    {"clWindow", clWindow},
    {"clWindowFrame", clSystemColor | 6},
    {"clMenuText", clSystemColor | 7},
    {"clWindowText", clSystemColor | 8},
    {"clCaptionText", clSystemColor | 9},
    {"clActiveBorder", clSystemColor | 10},
    {"clInactiveBorder", clSystemColor | 11},
    {"clAppWorkSpace", clSystemColor | 12},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clSystemColor | 16},
    {"clGrayText", clSystemColor | 17},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clSystemColor | 19},
    {"clBtnHighlight", clSystemColor | 20},
    {"cl3DDkShadow", clSystemColor | 21},
    {"cl3DLight", clSystemColor | 22},
    {"clInfoText", clSystemColor | 23},
    {"clInfoBk", clSystemColor | 24},
    {"clHotLight", clSystemColor | 26},
    {"clGradientActiveCaption", clSystemColor | 27},
    {"clGradientInactiveCaption", clSystemColor | 28},
    {"clMenuHighlight", clSystemColor | 29},
    {"clMenuBar", clSystemColor | 30}};

const std::vector<std::pair<std::string, int64_t>> kCharsetIdents = {
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255}};

// The palette's colour for an index of the desktop's scheme.
QColor SchemeColor(int index) {
  // Read anew on each call, so a changed application palette is picked up without any cache to
  // refresh.
  QPalette p = QGuiApplication::palette();
  switch (index) {
    case 5:
      return p.color(QPalette::Base);
    case 8:
    case 7:
    case 9:
      return p.color(QPalette::Text);
    case 13:
    case 29:
      return p.color(QPalette::Highlight);
    case 14:
      return p.color(QPalette::HighlightedText);
    case 16:
    case 21:
      return p.color(QPalette::Dark);
    case 17:
      return p.color(QPalette::Disabled, QPalette::Text);
    case 18:
      return p.color(QPalette::ButtonText);
    case 20:
    case 22:
      return p.color(QPalette::Light);
    case 23:
      return p.color(QPalette::ToolTipText);
    case 24:
      return p.color(QPalette::ToolTipBase);
    default:
      return p.color(QPalette::Button);  // faces, bars, borders, the desktop
  }
}

}  // namespace

const TTypeInfo kColorType{tkInteger, "TColor", {}, nullptr, &kColorIdents};
const TTypeInfo kFontCharsetType{tkInteger, "TFontCharset", {}, nullptr, &kCharsetIdents};

QColor ToQColor(TColor Color) {
  // The cast to unsigned keeps the shift from spreading the sign bit: clBtnFace, 0x8000000F, gives
  // 0x80 and then index 15. Other top bytes are ignored, so clNone comes out as white and
  // clDefault as black; callers that treat these two specially must test for them first.
  uint32_t top = static_cast<uint32_t>(Color) >> 24;
  if (top == 0x80 || top == 0xFF) return SchemeColor(Color & 0xFF);
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TColor FromQColor(const QColor& Color) {
  // Alpha is dropped and the top byte stays 0, so the result is a plain RGB value, never a scheme
  // colour or clNone.
  return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

void TGraphicsObject::Changed() {
  // Setters call this after storing the value, so a handler reads the new state. It also fires
  // when the value set equals the old one.
  if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& Value) {
  name_ = Value;
  Changed();
}
void TFont::SetSize(int32_t Value) {
  size_ = Value;
  Changed();
}
// Points are 1/72 inch and pixels here 1/96, so 9 points give -12. The size is the stored value;
// the height is derived from it.
int32_t TFont::Height() const { return -static_cast<int32_t>(std::lround(size_ * 96.0 / 72.0)); }

void TFont::SetHeight(int32_t Value) {
  // The sign is dropped, so -11 and 11 both give 8.25, rounded to 8 points. Since whole points are
  // kept, a height may read back changed: -10 gives 7.5, rounded to 8 points, which reads back as
  // -11.
  int32_t pixels = Value < 0 ? -Value : Value;
  SetSize(static_cast<int32_t>(std::lround(pixels * 72.0 / 96.0)));
}

void TFont::SetStyle(TFontStyles Value) {
  style_ = Value;
  Changed();
}
void TFont::SetColor(TColor Value) {
  color_ = Value;
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    name_ = f->name_;
    size_ = f->size_;
    style_ = f->style_;
    color_ = f->color_;
    charset_ = f->charset_;
    // One notification after all the fields are copied, so a handler never sees a half-copied
    // font. OnChange itself is not copied.
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

QFont TFont::ToQFont() const {
  QFont f(ToQString(name_));
  // Qt accepts only point sizes above zero, so other values fall back to 9, the initial size of a
  // TFont.
  f.setPointSize(size_ > 0 ? size_ : 9);
  f.setBold(style_ & fsBold);
  f.setItalic(style_ & fsItalic);
  f.setUnderline(style_ & fsUnderline);
  f.setStrikeOut(style_ & fsStrikeOut);
  return f;
}

void TFont::AssignQFont(const QFont& Font) {
  std::string name;
  // A family name that cannot be converted leaves the old name in place.
  if (TryFromQString(Font.family(), &name)) name_ = name;
  // Qt reports -1 for a font sized in pixels; the old size is then kept.
  if (Font.pointSize() > 0) size_ = Font.pointSize();
  style_ = (Font.bold() ? fsBold : 0) | (Font.italic() ? fsItalic : 0) |
           (Font.underline() ? fsUnderline : 0) | (Font.strikeOut() ? fsStrikeOut : 0);
  Changed();
}

void TPen::SetColor(TColor Value) {
  color_ = Value;
  Changed();
}
void TPen::SetWidth(int32_t Value) {
  // Zero would be a cosmetic pen in Qt, one pixel wide whatever the transformation, so the least
  // width is 1.
  width_ = Value < 1 ? 1 : Value;
  Changed();
}
void TPen::SetStyle(TPenStyle Value) {
  style_ = Value;
  Changed();
}
void TBrush::SetColor(TColor Value) {
  color_ = Value;
  Changed();
}
void TBrush::SetStyle(TBrushStyle Value) {
  style_ = Value;
  Changed();
}

TCanvas::TCanvas(QPaintDevice* Device)
    : device_(Device),
      font_(MakeOwned<TFont>()),
      pen_(MakeOwned<TPen>()),
      brush_(MakeOwned<TBrush>()) {}

TCanvas::~TCanvas() { Release(); }

void TCanvas::SetDevice(QPaintDevice* Device) {
  // The own painter is bound to the old device and has to end before that device is replaced. A
  // borrowed painter stays in force and still takes precedence over the new device.
  Release();
  device_ = Device;
}

void TCanvas::SetPainter(QPainter* Painter) {
  Release();
  borrowed_ = Painter;
}

void TCanvas::Release() {
  // Touches only the canvas's own painter; a borrowed one is left running for its owner. The
  // device is kept, so the next drawing call opens a fresh painter on it, without the earlier
  // painter's clip or other settings.
  if (painter_ != nullptr && painter_->isActive()) painter_->end();
  painter_.reset();
}

QPainter& TCanvas::Painter() {
  if (borrowed_ != nullptr) return *borrowed_;
  if (painter_ == nullptr) {
    if (device_ == nullptr) throw EInvalidOperation("Холст не связан с устройством вывода");
    painter_ = std::make_unique<QPainter>(device_);
  }
  return *painter_;
}

void TCanvas::ApplyPen() {
  // Indexed by TPenStyle, so the order must follow psSolid, psDash, psDot, psClear.
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::NoPen};
  QPen pen(ToQColor(pen_->Color()));
  pen.setWidth(pen_->Width());
  pen.setStyle(kStyles[pen_->Style()]);
  Painter().setPen(pen);
}

void TCanvas::ApplyBrush() {
  Painter().setBrush(brush_->Style() == bsClear ? QBrush(Qt::NoBrush)
                                                : QBrush(ToQColor(brush_->Color())));
}

void TCanvas::MoveTo(int32_t X, int32_t Y) {
  penX_ = X;
  penY_ = Y;
}

void TCanvas::LineTo(int32_t X, int32_t Y) {
  ApplyPen();
  Painter().drawLine(penX_, penY_, X, Y);
  // Moving the position to the end point lets successive calls draw a connected line.
  MoveTo(X, Y);
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  ApplyPen();
  ApplyBrush();
  // Qt's outline extends one pixel past the given width and height, hence the -1. With a one-pixel
  // pen, (0, 0, 10, 5) becomes drawRect(0, 0, 9, 4) and covers columns 0 to 9 and rows 0 to 4.
  Painter().drawRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
}

void TCanvas::FillRect(const TRect& Rect) {
  // Returns before Painter() is asked for, so a clear brush needs no device.
  if (brush_->Style() == bsClear) return;
  Painter().fillRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top,
                     ToQColor(brush_->Color()));
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  QPainter& p = Painter();
  p.setFont(font_->ToQFont());
  QString text = ToQString(Text);
  QFontMetrics m(p.font(), device_);
  QRect box(X, Y, m.horizontalAdvance(text), m.height());
  // A solid brush paints the text's background; the brush starts solid white, so set bsClear to
  // keep what lies beneath.
  if (brush_->Style() != bsClear) p.fillRect(box, ToQColor(brush_->Color()));
  p.setPen(ToQColor(font_->Color()));
  // Y is the top of the line, but Qt draws from the baseline: with Y 20 and an ascent of 12 the
  // baseline is at 32.
  p.drawText(X, Y + m.ascent(), text);
  // Leaves the position at the right end of the text, still at its top, so further text can
  // continue from there.
  MoveTo(X + box.width(), Y);
}

void TCanvas::TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text) {
  QPainter& p = Painter();
  p.save();
  // Replaces any clip already set on the painter; restore brings that one back. The pen position
  // belongs to the canvas, not to the painter, so the move made by TextOut survives restore.
  p.setClipRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  TextOut(X, Y, Text);
  p.restore();
}

void TCanvas::GradientFill(const TRect& Rect, TColor From, TColor To, bool Horizontal) {
  // Start and end differ on one axis only, which makes the colour constant across the other.
  QLinearGradient g(Rect.Left, Rect.Top, Horizontal ? Rect.Right : Rect.Left,
                    Horizontal ? Rect.Top : Rect.Bottom);
  g.setColorAt(0, ToQColor(From));
  g.setColorAt(1, ToQColor(To));
  Painter().fillRect(QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top),
                     QBrush(g));
}

void TCanvas::RaisedRightEdge(const TRect& Rect) {
  QPainter& p = Painter();
  p.save();
  p.setPen(ToQColor(clGray));
  // Right is excluded: for Right 100 the shadow is column 99 and the light line column 98.
  p.drawLine(Rect.Right - 1, Rect.Top, Rect.Right - 1, Rect.Bottom - 1);
  p.setPen(ToQColor(clWhite));
  p.drawLine(Rect.Right - 2, Rect.Top, Rect.Right - 2, Rect.Bottom - 1);
  p.restore();
}

void TCanvas::FillTriangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  QPainter& p = Painter();
  p.save();
  // Without an outline the shape is the fill alone. save and restore keep these settings from
  // leaking into later drawing through Painter().
  p.setPen(Qt::NoPen);
  p.setBrush(ToQColor(pen_->Color()));
  const QPoint points[3] = {QPoint(X1, Y1), QPoint(X2, Y2), QPoint(X3, Y3)};
  p.drawPolygon(points, 3);
  p.restore();
}

void TCanvas::DrawTextLine(const TRect& Rect, const std::string& Text, TAlignment Alignment) {
  QPainter& p = Painter();
  p.save();
  QFont font = font_->ToQFont();
  p.setFont(font);
  p.setPen(ToQColor(font_->Color()));
  QRect r(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  p.setClipRect(r);
  QString text = ToQString(Text);
  // Tabs are expanded before measuring, so the width used for the ellipsis is that of the text
  // drawn.
  text.replace(QLatin1Char('\t'), QLatin1String("        "));
  // Measured on the painter's own device, since a borrowed painter may paint on something other
  // than device_.
  text = QFontMetrics(font, p.device()).elidedText(text, Qt::ElideRight, r.width());
  int h = Alignment == taRightJustify ? Qt::AlignRight
          : Alignment == taCenter     ? Qt::AlignHCenter
                                      : Qt::AlignLeft;
  // TextShowMnemonic is not given, so an ampersand is drawn as it stands. The canvas's pen
  // position does not move.
  p.drawText(r, h | Qt::AlignVCenter | Qt::TextSingleLine, text);
  p.restore();
}

void TCanvas::Draw(int32_t X, int32_t Y, const QImage& Image) { Painter().drawImage(X, Y, Image); }

void TCanvas::StretchDraw(const TRect& Rect, const QImage& Image) {
  // Width and height scale independently, so the proportions change unless Rect has those of the
  // image.
  Painter().drawImage(QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top),
                      Image);
}

int32_t TCanvas::TextWidth(const std::string& Text) {
  // Measuring does not go through Painter(), so it works without a device and opens no painter.
  return QFontMetrics(font_->ToQFont(), device_).horizontalAdvance(ToQString(Text));
}

int32_t TCanvas::TextHeight(const std::string&) {
  // The height of one line of the font, whatever the text, even when it is empty.
  return QFontMetrics(font_->ToQFont(), device_).height();
}

TTextMetric TCanvas::TextMetric() const {
  QFontMetrics m(font_->ToQFont(), device_);
  TTextMetric t;
  t.tmHeight = m.height();
  t.tmAscent = m.ascent();
  t.tmDescent = m.descent();
  t.tmExternalLeading = m.leading();
  t.tmAveCharWidth = m.averageCharWidth();
  t.tmMaxCharWidth = m.maxWidth();
  return t;
}

// The names stand in bit order: fsBold is bit 0 and fsStrikeOut bit 3, matching the constants 1,
// 2, 4 and 8.
const TTypeInfo kFontStyles{
    tkSet, "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, nullptr};

KALO_PUBLISHED(TFont) {
  p.Property("Name", &TFont::Name, &TFont::SetName);
  // The size is published as a pixel height, so a stored -11 passes through SetHeight and becomes
  // 8 points.
  p.Property("Height", &TFont::Height, &TFont::SetHeight);
  // This default and the one for Charset match the initial values of a TFont's fields; change them
  // together.
  NamedIntProperty(p, "Color", &kColorType, &TFont::Color, &TFont::SetColor).Default(clBlack);
  NamedIntProperty(p, "Charset", &kFontCharsetType, &TFont::Charset, &TFont::SetCharset).Default(1);
  p.OrdProperty(
      "Style", &kFontStyles,
      [](const TObject* o) { return int64_t(static_cast<const TFont*>(o)->Style()); },
      [](TObject* o, int64_t v) { static_cast<TFont*>(o)->SetStyle(static_cast<TFontStyles>(v)); });
}
