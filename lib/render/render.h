// The drawing surface of the print pipeline. The print-markup interpreter
// writes through a tARender and does not know whether it draws on a canvas
// (preview), on the printer or into an RTF document. A renderer works in the
// dots of its own resolution and places text by its baseline; text handed to
// it is in the OEM code page 866, and the pseudo-graphic bytes 0xB0..0xDF are
// drawn with their box-drawing glyphs.
//
// The print font is a tFontInfo; SelectFont turns it into the device font
// (tLogFont: heights and widths in dots, as the device draws them).
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/widgets/graphic.h"
#include "lib/render/font_info.h"
#include "platform/rtl/delegate.h"

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// Ordinary text, or a run of pseudo-graphic bytes (866: 0xB0..0xDF).
enum TCharGroup : uint8_t { chLetter, chGraph };
enum tUnits : uint8_t { unInch, unPoint };

using tChangeOrientationEvent = Delegate<void(TObject* Sender, TPrinterOrientation Orientation)>;

// The device font being set up. Height and Width are negative: the
// character's height and average width in dots (0 for the font's own width).
struct tLogFont {
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  TColor Color = clWindowText;
  int32_t Orientation = 0;  // tenths of a degree, counter-clockwise
  std::string Name;
};

struct tTextMetric {
  int32_t Height = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t AveCharWidth = 0;
};

// The Qt font of a device font: the pixel size is the height, and a width
// stretches the glyphs to that average character width (on Device's metrics).
QFont ToQFont(const tLogFont& Font, QPaintDevice* Device);
// The metrics of Font on Device (nullptr: pixel sizes as they stand).
tTextMetric MetricsOf(const QFont& Font, QPaintDevice* Device);
// 866 text as Qt text; the byte 0xFF (a non-breaking blank) becomes a blank.
QString OemToQString(const std::string& Text);
// A colour as RGB: system colours become their usual values.
TColor ColorToRGB(TColor Color);

class tARender : public TObject {
  KALO_CLASS(tARender, TObject)
 public:
  // The text column in dots from the page's left edge.
  struct tParagraph {
    double Left = 0;
    double Right = 0;
  };
  // The top margin in dots.
  struct tField {
    double Top = 0;
  };

  tARender();
  ~tARender() override;

  tFontInfo* FontInfo() const { return fontInfo_; }
  tParagraph& Paragraph() { return paragraph_; }
  tField& Field() { return field_; }
  double Scale = 1.0;  // zoom of canvas renderers: multiplies their resolution
  tChangeOrientationEvent OnChangeOrientation;

  // Line spacing in inches (unInch) or dots (unPoint).
  void SetInterLine(tUnits Units, double Value);
  double GetInterLine(tUnits Units);

  virtual TPrinterOrientation GetOrientation() = 0;
  virtual void SetOrientation(TPrinterOrientation Value) = 0;
  // Dots per inch.
  virtual void GetResolution(int32_t& X, int32_t& Y) = 0;
  // The printable size in dots.
  virtual void GetPixSize(int32_t& Width, int32_t& Height) = 0;
  // The printable size in millimetres.
  virtual void GetSize(int32_t& Width, int32_t& Height) = 0;
  virtual tLogFont GetFont() = 0;
  virtual void SetFont(const tLogFont& Font) = 0;
  // Makes FontInfo current (not owned; it must outlive its use here) and
  // sets up the device font for a run of Group. Raises Exception "Шрифт
  // "<name>" не установлен в системе." when the device lacks the font.
  virtual void SelectFont(tFontInfo* FontInfo, TCharGroup Group);
  virtual void DeselectFont() {}
  // Draws Graphic into Rect; Angle 180 turns it upside down.
  virtual void StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) = 0;
  // Text (866) with its baseline at Y; Scale is the horizontal zoom of
  // character positions.
  virtual void TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) = 0;
  // Dots: the length times the character advance.
  virtual int32_t TextWidth(const std::string& Text);
  virtual bool IsValidFontName() = 0;
  virtual void Refresh() {}
  virtual void TextMetrics(tTextMetric& Metric) = 0;

 protected:
  // The device font SelectFont makes of FontInfo for Group.
  static tLogFont MakeLogFont(const tFontInfo& FontInfo, TCharGroup Group);

  tFontInfo* fontInfo_ = nullptr;
  tParagraph paragraph_;
  tField field_;
  double interLine_ = 0;  // inches
};
