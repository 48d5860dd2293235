// Drawing: colours, fonts, pens, brushes and the canvas that paints with
// them on a Qt paint device (a picture, a printer's page, a widget while it
// paints).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes/alignment.h"
#include "platform/classes/persistent.h"

class QPaintDevice;
class QPainter;
class QFont;
class QColor;
class QImage;

// A colour as 0x00BBGGRR, or a colour of the desktop's scheme as
// 0x80000000 + its index (clBtnFace, clWindow ...; 0xFF000000 + the index
// is taken as the same).
using TColor = int32_t;
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clFuchsia = 0xFF00FF;
// A colour of the scheme is taken from Qt's palette.
QColor ToQColor(TColor Color);
// Colours and character sets as streams name them ("clBtnFace",
// "RUSSIAN_CHARSET").
extern const TTypeInfo kColorType;
extern const TTypeInfo kFontCharsetType;
TColor FromQColor(const QColor& Color);

// Font style bits.
using TFontStyles = uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TSize {
  int32_t cx = 0, cy = 0;
};

// The measures of a font on a device, in pixels. Overhang (the extra width
// that a synthesized bold or italic adds to a string) is 0: the desktop's
// fonts draw their styles themselves.
struct TTextMetric {
  int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0, tmMaxCharWidth = 0;
  int32_t tmOverhang = 0;
};

// A change of a font, pen or brush is told through OnChange.
class TGraphicsObject : public TPersistent {
  KALO_CLASS(TGraphicsObject, TPersistent)
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed();
};

class TFont : public TGraphicsObject {
  KALO_CLASS(TFont, TGraphicsObject)
 public:
  std::string Name() const { return name_; }
  void SetName(const std::string& Value);
  // Points.
  int32_t Size() const { return size_; }
  void SetSize(int32_t Value);
  // The negative pixel height at 96 pixels per inch, as stored forms give
  // it (-11 is 8 points).
  int32_t Height() const;
  void SetHeight(int32_t Value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  // The character set stored forms name (204 is Cyrillic); text is 1251
  // whatever it says, so it is only kept.
  uint8_t Charset() const { return charset_; }
  void SetCharset(uint8_t Value) { charset_ = Value; }
  void Assign(TPersistent* Source) override;
  QFont ToQFont() const;
  // Takes name, size and style of a Qt font (the colour stays).
  void AssignQFont(const QFont& Font);

 private:
  std::string name_ = "DejaVu Sans";
  int32_t size_ = 9;
  TFontStyles style_ = 0;
  TColor color_ = clBlack;
  uint8_t charset_ = 1;
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

class TPen : public TGraphicsObject {
  KALO_CLASS(TPen, TGraphicsObject)
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle Value);

 private:
  TColor color_ = clBlack;
  int32_t width_ = 1;
  TPenStyle style_ = psSolid;
};

class TBrush : public TGraphicsObject {
  KALO_CLASS(TBrush, TGraphicsObject)
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle Value);

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

// Paints on a device; text is 1251. The painter is opened on first use and
// closed by Release (or with the canvas).
class TCanvas : public TPersistent {
  KALO_CLASS(TCanvas, TPersistent)
 public:
  // The device is the caller's and must outlive the painting.
  explicit TCanvas(QPaintDevice* Device = nullptr);
  ~TCanvas() override;

  // Ends the painting on the current device and takes another (or none).
  void SetDevice(QPaintDevice* Device);
  // Paints through a painter that is already painting (a widget's, while
  // it paints); the painter stays the caller's. Nil ends that.
  void SetPainter(QPainter* Painter);
  void Release();

  TFont* Font() const { return font_.get(); }
  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }

  void MoveTo(int32_t X, int32_t Y);
  void LineTo(int32_t X, int32_t Y);
  // Outlined with the pen, filled with the brush; Right and Bottom excluded.
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  void FillRect(const TRect& Rect);
  void TextOut(int32_t X, int32_t Y, const std::string& Text);
  // The text clipped to Rect, starting at X, Y.
  void TextRect(const TRect& Rect, int32_t X, int32_t Y, const std::string& Text);
  // The picture with its top left corner at X, Y, at its own size.
  void Draw(int32_t X, int32_t Y, const QImage& Image);
  // The picture scaled into Rect.
  void StretchDraw(const TRect& Rect, const QImage& Image);
  int32_t TextWidth(const std::string& Text);
  int32_t TextHeight(const std::string& Text);
  // The measures of the canvas's font on its device (the screen without
  // one).
  TTextMetric TextMetric() const;
  // A gradient from From to To, left to right when Horizontal, else top to
  // bottom.
  void GradientFill(const TRect& Rect, TColor From, TColor To, bool Horizontal);
  // A raised inner edge on the right side of Rect: a light line inside a
  // shadow line.
  void RaisedRightEdge(const TRect& Rect);
  // A filled triangle in the pen's colour.
  void FillTriangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);
  // One line of text in the font's colour, transparent, inside Rect:
  // vertically centred, tabs expanded, no prefix characters, aligned as
  // told, cut with an ellipsis when it does not fit.
  void DrawTextLine(const TRect& Rect, const std::string& Text, TAlignment Alignment);

  // The device and its painter (opened on first use; raises EInvalidOperation
  // without a device), for drawing that the canvas's own calls do not cover.
  QPaintDevice* Device() const { return device_; }
  QPainter& Painter();

 private:
  void ApplyPen();
  void ApplyBrush();

  QPaintDevice* device_;
  std::unique_ptr<QPainter> painter_;
  QPainter* borrowed_ = nullptr;
  Owned<TFont> font_;
  Owned<TPen> pen_;
  Owned<TBrush> brush_;
  int32_t penX_ = 0, penY_ = 0;
};
