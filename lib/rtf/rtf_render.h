// The renderer that writes an RTF document instead of drawing. Positioned
// text runs become paragraphs with exact line spacing and tab stops where
// the runs follow one another on a line, and free text frames (shapes)
// where they do not; pictures become shapes with embedded pictures. The
// body is collected while rendering; the header (font and colour tables,
// page set-up) is made at the end, when all fonts and colours are known.
//
// Text arrives in code page 866; the document is written in code page 1251,
// with pseudo-graphics as "\u" characters and a 1251 fallback.
#pragma once

#include <QFont>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/rtf/rtf_picture.h"
#include "lib/rtf/stream_render.h"

class tRTFRender : public tAStreamRender {
  KALO_CLASS(tRTFRender, tAStreamRender)
 public:
  tRTFRender();

  // Set by the creator: dots per inch and the printable size in dots.
  int32_t ResolutionX = 300;
  int32_t ResolutionY = 300;
  int32_t PixWidth = 2400;
  int32_t PixHeight = 3281;
  // Millimetres.
  double MarginLeft = 25;
  double MarginTop = 15;
  double MarginRight = 15;
  double MarginBottom = 15;
  std::string Title;  // 1251

  // An A4 page (210 x 297 mm) at DotsPerInch with the margins inside it:
  // the resolution and the printable size in dots, rounded up so that the
  // page is not a millimetre short.
  void UseA4Page(int32_t DotsPerInch);
  // Writes the document to a new file (nothing at all when nothing was
  // rendered). Raises the stream's errors.
  void SaveToFile(const std::string& Name);
  // Header, body and footer; nothing when nothing was rendered.
  void SaveToStream(TStream& Stream);
  void FlushRender() override { FlushLastPara(); }
  // Ends the page: the next output starts a new section.
  void NewPage();
  std::string GetHeader() override;
  std::string GetFooter() override { return "}"; }

  TPrinterOrientation GetOrientation() override { return orientation_; }
  // A change of orientation starts a new page.
  void SetOrientation(TPrinterOrientation Value) override;
  void GetResolution(int32_t& X, int32_t& Y) override;
  void GetPixSize(int32_t& Width, int32_t& Height) override;
  // Trunc(PixWidth / ResolutionX x 25.4) and the same for the height.
  void GetSize(int32_t& Width, int32_t& Height) override;
  // GetSize plus the margins, each truncated, in millimetres.
  void GetPageSize(int32_t& Width, int32_t& Height);
  tLogFont GetFont() override { return font_; }
  void SetFont(const tLogFont& Font) override;
  // Every run is set up as ordinary text.
  void SelectFont(tFontInfo* FontInfo, TCharGroup Group) override;
  bool IsValidFontName() override { return true; }
  void StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) override;
  void TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) override;
  int32_t TextWidth(const std::string& Text) override;
  void TextMetrics(tTextMetric& Metric) override;

  // Numbers in the colour and font tables, added on first use.
  int32_t GetColorIndex(TColor Color);
  int32_t GetFontIndex(const std::string& Name);
  // The control words of the current font: bold, italic, underline and
  // strike-out, sub- or superscript, size, horizontal scale, spacing.
  std::string GetFontAttributes(double Scale);
  std::string FormatAttributeInit(bool WithBack, bool WithFore, TFontStyles Styles);
  static std::string FormatAttributeDone(TFontStyles Styles);
  static std::string FormatNewLine() { return "\r\n\\par "; }
  // Run text (866) in RTF: escaped and converted to 1251; pseudo-graphics
  // and other characters that 1251 lacks as "\u" with a "?" fallback.
  static std::string RunText(const std::string& Text);

 private:
  void FlushLastPara();
  void StartParagraph(int32_t Y);
  int32_t Gap(int32_t Y);
  int32_t TwipsX(double Dots) const { return InchesToTwips(Dots / ResolutionX); }
  int32_t TwipsY(double Dots) const { return InchesToTwips(Dots / ResolutionY); }
  void InsertTextFrame(int32_t X, int32_t Top, const std::string& Run, int32_t Height,
                       int32_t Width);
  // The font's size in points as the document gives it.
  int32_t FontPoints() const;
  double AverageCharWidth() const;
  double NaturalCharWidth() const;

  TPrinterOrientation orientation_ = poPortrait;
  std::vector<TColor> colors_;
  struct tFontOrder {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, int32_t, tFontOrder> fonts_;  // name -> number by first use
  tLogFont font_;
  QFont qfont_;
  bool newParagraph_ = true;
  bool pageHasContent_ = false;
  int32_t curX_ = 0;
  int32_t lineY_ = 0;
  int32_t paraBase_ = 0;
  int32_t lineSpacing_ = 0;
  std::string paraHead_;
  std::string paraBody_;
  int32_t shapeZ_ = 0;
  int32_t shapeId_ = 1024;
};
