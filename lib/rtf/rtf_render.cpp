/*
 * Turns positioned text and pictures into RTF and puts a header and footer around them when the
 * document is saved. TextOut gathers the current line in paraHead_ and paraBody_, and
 * FlushLastPara moves it to the body with AddData, while frames and pictures go there at once.
 * lineY_ holds the position of the current line and paraBase_ the top from which frames and
 * pictures are measured. Colour and font numbers are handed out while runs are written, so the
 * header can be made only after the last run. A font must be selected before TextOut.
 */
#include "lib/rtf/rtf_render.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "core/exceptions/exceptions.h"
#include "lib/images/dots.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr char kCrLf[] = "\r\n";

// Windows' MulDiv: the product over the divisor, rounded half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  // A zero divisor gives 0. Through the double the product cannot overflow 32 bits.
  return c == 0 ? 0 : static_cast<int32_t>(std::lround(static_cast<double>(a) * b / c));
}

// Shades and box-drawing lines of code page 866. Cyrillic letters lie directly on both sides of
// this range, so its bounds must stay exact.
bool IsPseudoGraphic(unsigned char c) { return c >= 0xB0 && c <= 0xDF; }

// The reserved characters of RTF in front of everything else.
std::string Escape(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    if (c == '\\' || c == '{' || c == '}') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// 1251 text with bytes from 0x80 as "\'hh".
std::string AnsiText(const std::string& Text) {
  std::string out;
  // Escaping comes first: done after the conversion, it would double the backslashes of the "\'hh"
  // sequences. Byte 0xC0 becomes \'C0.
  for (char c : Escape(Text)) {
    auto b = static_cast<unsigned char>(c);
    out += b < 0x80 ? std::string(1, c) : Format("\\'%.2X", b);
  }
  return out;
}

}  // namespace

// Makes names that differ only in case one key of fonts_, so "Arial" and "ARIAL" share a font
// number.
bool tRTFRender::tFontOrder::operator()(const std::string& a, const std::string& b) const {
  return AnsiCompareText(a, b) < 0;
}

tRTFRender::tRTFRender() { font_.Name = kDefaultPrintFont; }

void tRTFRender::UseA4Page(int32_t DotsPerInch) {
  ResolutionX = ResolutionY = DotsPerInch;
  auto dots = [DotsPerInch](double Millimetres) {
    // With the default margins at 300 dots per inch the width is 170 mm, or 2007.87 dots, stored
    // as 2008. GetSize turns that back into 170.01 and truncates to 170; with 2007 dots it would
    // report 169. The margins must be set before this call.
    return static_cast<int32_t>(std::ceil(Millimetres / 25.4 * DotsPerInch));
  };
  PixWidth = dots(210 - MarginLeft - MarginRight);
  PixHeight = dots(297 - MarginTop - MarginBottom);
}

void tRTFRender::SaveToFile(const std::string& Name) {
  FlushRender();
  TFileStream file(Name, fmCreate);
  SaveToStream(file);
  file.Close();
}

void tRTFRender::SaveToStream(TStream& Stream) {
  // The open paragraph has to reach the body before BodyEmpty is asked, or a document of a single
  // line would count as empty. A repeated flush adds nothing.
  FlushRender();
  if (BodyEmpty()) return;
  std::string header = GetHeader();
  Stream.WriteBuffer(header.data(), static_cast<int32_t>(header.size()));
  WriteBodyTo(Stream);
  std::string footer = GetFooter();
  Stream.WriteBuffer(footer.data(), static_cast<int32_t>(footer.size()));
}

void tRTFRender::FlushLastPara() {
  if (!paraBody_.empty()) {
    // Head and body are kept apart until now because TextOut still adds tab stops to the head
    // while the line's text grows.
    AddData("\\pard" + paraHead_ + kCrLf + paraBody_ + "\\par" + kCrLf);
    paraHead_.clear();
    paraBody_.clear();
  }
  newParagraph_ = false;
}

void tRTFRender::NewPage() {
  FlushLastPara();
  // Must follow FlushLastPara, which resets the flag. It makes the next TextOut measure from the
  // top of the page again.
  newParagraph_ = true;
  // A page without output writes no section break, so repeated calls do not produce blank pages.
  if (pageHasContent_) {
    AddData(std::string("\\sect\\sectd") + kCrLf);
    // \sectd has just reset the section to its defaults, so landscape has to be stated again for
    // each new section.
    if (orientation_ == poLandscape) AddData(std::string("\\lndscpsxn") + kCrLf);
    int32_t w, h;
    GetPageSize(w, h);
    AddData(Format("\\pgwsxn%d\\pghsxn%d", MillimetresToTwips(w), MillimetresToTwips(h)));
  }
  pageHasContent_ = false;
}

void tRTFRender::SetOrientation(TPrinterOrientation Value) {
  if (Value == orientation_) return;
  // Set before NewPage, which writes the orientation into the new section.
  orientation_ = Value;
  NewPage();
}

void tRTFRender::GetResolution(int32_t& X, int32_t& Y) {
  X = ResolutionX;
  Y = ResolutionY;
}

void tRTFRender::GetPixSize(int32_t& Width, int32_t& Height) {
  Width = PixWidth;
  Height = PixHeight;
}

void tRTFRender::GetSize(int32_t& Width, int32_t& Height) {
  Width = TruncDots(static_cast<double>(PixWidth) / ResolutionX * 25.4);
  Height = TruncDots(static_cast<double>(PixHeight) / ResolutionY * 25.4);
}

void tRTFRender::GetPageSize(int32_t& Width, int32_t& Height) {
  GetSize(Width, Height);
  Width = TruncDots(Width + MarginLeft + MarginRight);
  Height = TruncDots(Height + MarginTop + MarginBottom);
}

void tRTFRender::SetFont(const tLogFont& Font) {
  font_ = Font;
  // The two forms must change together: measurements use qfont_, while the control words are made
  // from font_.
  qfont_ = ToQFont(Font, nullptr);
}

void tRTFRender::SelectFont(tFontInfo* FontInfo, TCharGroup /*Group*/) {
  tARender::SelectFont(FontInfo, chLetter);
}

int32_t tRTFRender::TextWidth(const std::string& Text) {
  if (fontInfo_ != nullptr && fontInfo_->Has(styScalable))
    return TruncDots(QFontMetricsF(qfont_).horizontalAdvance(OemToQString(Text)));
  return tARender::TextWidth(Text);
}

void tRTFRender::TextMetrics(tTextMetric& Metric) { Metric = MetricsOf(qfont_, nullptr); }

// The number is the colour's position in colors_, and GetHeader writes the table in that order.
// Entries must not be removed or reordered once a run has used them.
int32_t tRTFRender::GetColorIndex(TColor Color) {
  auto it = std::find(colors_.begin(), colors_.end(), Color);
  if (it != colors_.end()) return static_cast<int32_t>(it - colors_.begin());
  colors_.push_back(Color);
  return static_cast<int32_t>(colors_.size() - 1);
}

int32_t tRTFRender::GetFontIndex(const std::string& Name) {
  // The size is taken before the insertion, so a new name gets the next free number; a known name
  // keeps its old one and nothing is added.
  auto [it, added] = fonts_.emplace(Name, static_cast<int32_t>(fonts_.size()));
  return it->second;
}

// Height may be negative, hence the absolute value: -50 dots at 300 dots per inch gives 12 points.
int32_t tRTFRender::FontPoints() const { return std::abs(MulDiv(font_.Height, 72, ResolutionY)); }

double tRTFRender::AverageCharWidth() const { return QFontMetricsF(qfont_).averageCharWidth(); }

double tRTFRender::NaturalCharWidth() const {
  QFont natural = qfont_;
  natural.setStretch(QFont::Unstretched);
  return QFontMetricsF(natural).averageCharWidth();
}

// Opens the document's outer group and leaves it open; GetFooter supplies the closing brace.
std::string tRTFRender::GetHeader() {
  std::string h = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deftab720{\\fonttbl";
  // The map runs in name order, not by number, which is harmless because each entry states its own
  // \f number.
  for (const auto& [name, number] : fonts_)
    h += Format("{\\f%d\\fmodern %s;}", number, AnsiText(name).c_str());
  h += std::string("}") + kCrLf + "{\\colortbl";
  for (TColor color : colors_) {
    TColor rgb = ColorToRGB(color);
    // TColor keeps red in the lowest byte and blue in the third.
    h += Format("\\red%d\\green%d\\blue%d;", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  }
  h += std::string("}") + kCrLf + "{\\info{\\comment Generated by Merid Nova RTF exporter}" + kCrLf;
  if (!Title.empty()) h += "{\\title " + AnsiText(Title) + "}";
  h += std::string("}") + kCrLf;
  // \fs counts half-points, so 12 points are written as \fs24. The size is that of the font set
  // last before saving.
  h += Format("\\deflang1049\\pard\\plain\\f0\\fs%d ", FontPoints() * 2);
  int32_t w, ht;
  GetPageSize(w, ht);
  h += Format("\\paperw%d\\paperh%d", MillimetresToTwips(w), MillimetresToTwips(ht)) + kCrLf;
  h += Format("\\margl%d\\margr%d", MillimetresToTwips(MarginLeft),
              MillimetresToTwips(MarginRight)) +
       kCrLf;
  h += Format("\\margt%d\\margb%d", MillimetresToTwips(MarginTop),
              MillimetresToTwips(MarginBottom)) +
       kCrLf;
  return h;
}

std::string tRTFRender::FormatAttributeInit(bool WithBack, bool WithFore, TFontStyles Styles) {
  std::string out;
  if (WithBack) out += Format("\\cb%d", GetColorIndex(BackColor));
  if (WithFore) out += Format("\\cf%d", GetColorIndex(TextColor));
  if (Styles & fsBold) out += "\\b";
  if (Styles & fsItalic) out += "\\i";
  if (Styles & fsUnderline) out += "\\ul";
  if (Styles & fsStrikeOut) out += "\\strike";
  // The space ends the last control word, so that following text is not read as part of it.
  if (!out.empty()) out += " ";
  return out;
}

std::string tRTFRender::FormatAttributeDone(TFontStyles Styles) {
  std::string out;
  if (Styles & fsBold) out += "\\b0";
  if (Styles & fsItalic) out += "\\i0";
  if (Styles & fsUnderline) out += "\\ul0";
  if (Styles & fsStrikeOut) out += "\\strike0";
  return out;
}

std::string tRTFRender::GetFontAttributes(double Scale) {
  std::string out;
  out += font_.Weight > 400 ? " \\b" : " \\b0";
  out += font_.Italic ? " \\i" : " \\i0";
  out += font_.Underline ? " \\ul" : " \\ul0";
  out += " \\strike0";
  bool dn = fontInfo_ != nullptr && fontInfo_->Has(styDnLine);
  bool up = fontInfo_ != nullptr && fontInfo_->Has(styUpLine);
  out += dn ? "\\sub" : (up ? "\\super" : "\\nosupersub");
  out += Format("\\fs%d", FontPoints() * 2);
  double natural = NaturalCharWidth();
  double asSet = font_.Width != 0 ? std::abs(font_.Width) : natural;
  // Width 0 means the font's own width. With a natural width of 10, a Width of 12 and Scale 1 the
  // result is 120 percent; sub- and superscripts then get 180. A natural width of zero falls back
  // to 100, which avoids the division.
  double scale = natural > 0 ? std::trunc(Scale * (asSet / natural) * 100) : 100;
  if (dn || up) scale *= 1.5;
  int32_t charScale = TruncDots(scale);
  if (charScale != 100) out += Format("\\charscalex%d", charScale);
  if (fontInfo_ != nullptr && fontInfo_->CharSpacing != 0) {
    int32_t t = TwipsX(fontInfo_->CharSpacing);
    // \expnd takes quarter-points, which are 5 twips each, and \expndtw takes twips: 20 twips give
    // \expnd4\expndtw20.
    out += Format("\\expnd%d\\expndtw%d", t / 5, t);
  }
  return out;
}

std::string tRTFRender::RunText(const std::string& Text) {
  std::string escaped = Escape(Text);
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    auto c = static_cast<unsigned char>(escaped[i]);
    std::string one(1, static_cast<char>(c));
    auto ansi = static_cast<unsigned char>(os::OemToAnsi(one)[0]);
    if (i + 1 == escaped.size() && c == ' ') {
      // A space at the very end of the run is written as a no-break space (0xA0 in code page
      // 1251).
      out += "\\'A0";
    } else if (IsPseudoGraphic(c) || (c >= 0x80 && ansi == '?')) {
      // A character 1251 lacks: its Unicode value, then the fallback for
      // readers without Unicode.
      out += Format("\\u%.4d\\'%.2X", static_cast<int>(os::Cp866ToUtf16(one)[0]), ansi);
    } else {
      out += ansi < 0x80 ? one : Format("\\'%.2X", ansi);
    }
  }
  return out;
}

// The room for a line at Y: the font's line spacing, or the distance from paraBase_ if that is
// smaller. With a spacing of 50 and paraBase_ at 101, Y = 120 leaves 19 dots.
int32_t tRTFRender::Gap(int32_t Y) {
  int32_t inter = TruncDots(GetInterLine(unPoint));
  return TruncDots(std::min<double>(inter, std::max(0.0, static_cast<double>(Y) - paraBase_)));
}

void tRTFRender::StartParagraph(int32_t Y) {
  // Gap and the space before need the previous line's paraBase_ and lineY_, so both are updated
  // afterwards. From the top of a page, a line at 100 with a spacing of 50 gets 50 dots before it.
  // The minus in \sl makes the spacing exact.
  lineSpacing_ = Gap(Y);
  paraHead_ = Format("\\pard\\li%d\\ri%d\\sb%d\\sl-%d", TwipsX(paragraph_.Left),
                     TwipsX(PixWidth - paragraph_.Right),
                     std::max(0, TwipsY(static_cast<double>(Y) - lineY_ - lineSpacing_)),
                     TwipsY(lineSpacing_));
  paraBase_ = lineY_ + 1;
  curX_ = TruncDots(Scale * paragraph_.Left);
  lineY_ = Y;
  newParagraph_ = false;
}

void tRTFRender::TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) {
  Contract(fontInfo_ != nullptr, "tRTFRender.TextOut: no font selected");
  pageHasContent_ = true;
  double fontH = fontInfo_->GetFontSizeY();
  bool started = false;
  if (newParagraph_) {
    lineY_ = 0;
    paraBase_ = 0;
    paraHead_.clear();
    StartParagraph(Y);
    started = true;
  } else if (Y != lineY_ && fontH <= Gap(Y)) {
    FlushLastPara();
    paraHead_.clear();
    StartParagraph(Y);
    started = true;
  }
  std::string run =
      Format("\\cf%d\\f%d%s{%s}", GetColorIndex(font_.Color), GetFontIndex(font_.Name),
             GetFontAttributes(Scale).c_str(), RunText(Text).c_str());
  // A run leaves the paragraph when it is off the current line, taller than the room above Y, or
  // would start left of where the text already ends. After lines at 100 and 150, a 40-dot font at
  // Y = 120 has 19 dots of room and goes into a frame with top 120 - 101 - 40 = -21. curX_ and the
  // open paragraph stay as they were.
  bool frame = (!started && Y != lineY_) ||
               fontH > std::max(0.0, static_cast<double>(Y) - paraBase_) || X < curX_;
  if (frame) {
    InsertTextFrame(X, TruncDots(static_cast<double>(Y) - paraBase_ - fontH), run, TruncDots(fontH),
                    TextWidth(Text));
    return;
  }
  // Gaps up to one average character are ignored. With curX_ at 300 and a character of 20 dots, X
  // = 310 follows directly, while X = 500 gets a tab stop and a \tab.
  if (static_cast<double>(X) - curX_ > AverageCharWidth()) {
    paraHead_ += Format("\\tx%d", TwipsX(X));
    paraBody_ += "\\tab";
  }
  curX_ = X;
  paraBody_ += "{" + run + "}";
  curX_ = TruncDots(curX_ + std::trunc(Scale * TextWidth(Text)));
}

// Writes the run twice at the same place: as a shape, and in \shprslt as an older drawing object
// for readers that do not know shapes. Both positions are relative to the paragraph, which is why
// Top is measured from paraBase_.
void tRTFRender::InsertTextFrame(int32_t X, int32_t Top, const std::string& Run, int32_t Height,
                                 int32_t Width) {
  int32_t x = TwipsX(X), top = TwipsY(Top), w = TwipsX(Width), h = TwipsY(Height);
  AddData(
      Format("{\\shp{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0"
             "\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0"
             "\\shpz%d\\shplid%d\r\n",
             x, top, TwipsX(static_cast<double>(X) + Width),
             TwipsY(static_cast<double>(Top) + Height), shapeZ_, shapeId_));
  AddData(
      "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
      "{\\sp{\\sn dxTextLeft}{\\sv 0}}{\\sp{\\sn dyTextTop}{\\sv 0}}{\\sp{\\sn dxTextRight}{\\sv "
      "0}}"
      "{\\sp{\\sn dyTextBottom}{\\sv 0}}{\\sp{\\sn WrapText}{\\sv 2}}"
      "{\\sp{\\sn fFitShapeToText}{\\sv 1}}{\\sp{\\sn fRecolorFillAsPicture}{\\sv 0}}"
      "{\\sp{\\sn fUseShapeAnchor}{\\sv 0}}{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
      "{\\sp{\\sn fBehindDocument}{\\sv 0}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}\r\n");
  AddData("{\\shptxt \\pard\\plain {" + Run + "}\\par}}\r\n");
  AddData(
      "{\\shprslt{\\*\\do\\dobxcolumn\\dobypara\\dodhgt8193\\dptxbx\\dptxlrtb{\\dptxbxtext"
      "\\pard\\plain {" +
      Run +
      Format("}\\par}\\dpx%d\\dpy%d\\dpxsize%d\\dpysize%d\\dpfillfgcr255\\dpfillfgcg255"
             "\\dpfillfgcb255\\dpfillbgcr255\\dpfillbgcg255\\dpfillbgcb255\\dpfillpat0"
             "\\dplinehollow}}}\r\n",
             x, top, w, h));
  // Advanced after each frame so that the next one gets its own identifier and lies above this
  // one.
  ++shapeZ_;
  ++shapeId_;
}

void tRTFRender::StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) {
  pageHasContent_ = true;
  // Before the first text of a page paraBase_ still belongs to the previous page. newParagraph_
  // stays set, so the first text still opens its paragraph.
  if (newParagraph_) paraBase_ = 0;
  TRect at{Rect.Left, Rect.Top - paraBase_, Rect.Right, Rect.Bottom - paraBase_};
  RTFStretchDraw(
      at, Graphic, ResolutionX, ResolutionY, Angle,
      [this](const std::string& Text) { AddData(Text); }, shapeId_, shapeZ_);
}
