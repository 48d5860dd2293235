// Cell text on a canvas: splitting, wrapping, measuring and drawing, plain
// or rotated; rich text goes to the renderer in use.
#include "uiframework/forms/reports/banded/ar_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/widgets/qt_text.h"
#include "uiframework/forms/reports/banded/ar_rtf.h"
#include "uiframework/reports/banded/ar_utils.h"

namespace {

// Tokens of a line: every single space alone, every run of other
// characters whole.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == ' ') {
      tokens.emplace_back(1, ' ');
      ++i;
      continue;
    }
    // Without a further space find returns npos, which min turns into the end of the line. "ab  c"
    // gives "ab", " ", " " and "c", so joining the tokens restores the line exactly.
    const size_t end = std::min(line.find(' ', i), line.size());
    tokens.push_back(line.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// The canvas font's measures, made once for a whole layout: measuring
// through the canvas would build them again for every call.
struct TMeasure {
  QFont font;
  QFontMetrics metrics;
  explicit TMeasure(TCanvas& Canvas) : TMeasure(Canvas.Font()->ToQFont(), Canvas.Device()) {}
  // The metrics are bound to the device as well as the font, since the same font has other pixel
  // sizes on a device of another resolution.
  TMeasure(const QFont& Font, QPaintDevice* Device) : font(Font), metrics(Font, Device) {}
  int32_t Width(const std::string& s) const { return metrics.horizontalAdvance(ToQString(s)); }
  int32_t Height() const { return metrics.height(); }
};

// The measures of the last font drawn with: a grid draws cell after cell
// in one font, and resolving a font's metrics costs more than the text.
const TMeasure& CachedMeasure(TCanvas& Canvas) {
  // One entry per thread. The returned reference holds until the next call on this thread with
  // another font or device, which replaces the object, so callers must not keep it beyond their
  // own drawing.
  static thread_local std::unique_ptr<TMeasure> last;
  static thread_local QPaintDevice* lastDevice = nullptr;
  const QFont font = Canvas.Font()->ToQFont();
  if (!last || lastDevice != Canvas.Device() || !(last->font == font)) {
    last = std::make_unique<TMeasure>(font, Canvas.Device());
    lastDevice = Canvas.Device();
  }
  return *last;
}

void Wrap(TStrings& Lines, const TMeasure& Measure, int32_t Width) {
  // The index moves on in the body: by one for a line that fits, and past all the new parts for
  // one that was cut.
  for (int i = 0; i < Lines.Count();) {
    const std::string line = Lines.Get(i);
    if (Measure.Width(line) <= Width) {
      ++i;
      continue;
    }
    std::vector<std::string> wrapped;
    std::string current;
    for (const std::string& token : Tokens(line)) {
      if (current.empty()) {
        current = token;
      } else if (Measure.Width(current + token) <= Width) {
        // Greedy filling: with 10 pixels a character and a Width of 50, "aaa bbb cc" becomes "aaa
        // ", "bbb " and "cc", because "aaa bbb" would need 70. The space stays at the end of the
        // line where it still fitted.
        current += token;
      } else {
        wrapped.push_back(current);
        current = token;
      }
    }
    // The last part is still in current when the tokens run out, so it is added here.
    wrapped.push_back(current);
    Lines.Delete(i);
    // Stepping past each inserted part keeps it from being measured again. A single token wider
    // than Width would otherwise be cut into itself for ever.
    for (const std::string& part : wrapped) Lines.Insert(i++, part);
  }
}

// The lines of Text, wrapped to Width when WordWrap.
void Lines(const TMeasure& Measure, const std::string& Text, int32_t Width, bool WordWrap,
           TStrings& Out) {
  Out.SetText(Text);
  if (WordWrap) Wrap(Out, Measure, Width);
}

void Lines(TCanvas& Canvas, const std::string& Text, int32_t Width, bool WordWrap, TStrings& Out) {
  Lines(TMeasure(Canvas), Text, Width, WordWrap, Out);
}

int32_t Height(const TRect& r) { return r.Bottom - r.Top; }
int32_t Width(const TRect& r) { return r.Right - r.Left; }

}  // namespace

void WrapString(TStrings& Lines, TCanvas& Canvas, int32_t Width) {
  Wrap(Lines, TMeasure(Canvas), Width);
}

int32_t TextHeight(TCanvas& Canvas, const std::string& Text, int32_t Width, THAlign, TVAlign,
                   bool WordWrap, bool IsRTF, int32_t Start) {
  // Start matters to the renderer alone; plain text is measured whole.
  if (IsRTF) return CurrentRTF().TextHeight(Canvas, Text, Width, WordWrap, Start);
  const TMeasure& measure = CachedMeasure(Canvas);
  TAIStringList lines("TextHeight sl");
  Lines(measure, Text, Width, WordWrap, lines);
  if (lines.Count() == 0) return 0;
  return lines.Count() * (measure.Height() + 1);
}

void DrawRectText(TCanvas& Canvas, const std::string& Text, TRect Rect, const TRect& ClipRect,
                  THAlign HAlign, TVAlign VAlign, bool WordWrap, bool IsRTF, int32_t Angle) {
  if (IsRTF) {
    CurrentRTF().DrawText(Canvas, Text, Rect, ClipRect, HAlign, WordWrap);
    return;
  }
  // Rotated text gets the rectangle as it came, before the inset below, because DrawAngleText
  // applies margins of its own.
  if (Angle != 0) {
    DrawAngleText(Canvas, Rect, Text, HAlign, VAlign, WordWrap, Angle);
    return;
  }
  Rect.Left += 1;
  Rect.Top += 1;
  if (Text.empty()) return;
  const TMeasure& measure = CachedMeasure(Canvas);
  TAIStringList lines("DrawRectText sl");
  // One line that fits (the common cell) is measured once.
  int32_t singleWidth = -1;
  if (Text.find_first_of("\r\n") == std::string::npos) {
    singleWidth = measure.Width(Text);
    // Too wide for one line, so the text goes through the wrapping path. Without WordWrap the
    // width is kept and the clip cuts off what sticks out.
    if (WordWrap && singleWidth > Width(Rect)) singleWidth = -1;
  }
  if (singleWidth >= 0)
    lines.Add(Text);
  else
    Lines(measure, Text, Width(Rect), WordWrap, lines);
  if (lines.Count() == 0) return;
  // One font for every line: they are all as high.
  const int32_t lineHeight = measure.Height();
  const int32_t blockHeight = lines.Count() * lineHeight;
  // Within the caller's clipping too (a grid clips each cell to what shows);
  // the text is drawn without a background.
  QPainter& p = Canvas.Painter();
  p.save();
  // Intersected with the clip already set on the painter, so this can only narrow what the caller
  // allowed.
  p.setClipRect(QRect(Rect.Left, Rect.Top, Width(Rect), Height(Rect)), Qt::IntersectClip);
  p.setFont(measure.font);
  p.setPen(ToQColor(Canvas.Font()->Color()));
  const int32_t ascent = measure.metrics.ascent();
  for (int i = 0; i < lines.Count(); ++i) {
    const QString line = ToQString(lines.Get(i));
    int32_t y = Rect.Top + i * lineHeight;
    if (VAlign == avBottom) y = Rect.Bottom - blockHeight + i * lineHeight;
    // The block is centred as a whole and the lines follow inside it. With Top 11, a height of 40
    // and two lines of 15, the block is 30 high and the lines start at 11 + 5 = 16 and at 31.
    if (VAlign == avCenter) y = Rect.Top + (Height(Rect) - blockHeight) / 2 + i * lineHeight;
    int32_t x = Rect.Left;
    const int32_t lineWidth =
        singleWidth >= 0 ? singleWidth : measure.metrics.horizontalAdvance(line);
    if (HAlign == ahRight) x = Rect.Right - lineWidth;
    if (HAlign == ahCenter) x = Rect.Left + (Width(Rect) - lineWidth) / 2;
    // Qt places text by its baseline, so the ascent turns the line's top into the position it
    // expects.
    p.drawText(x, y + ascent, line);
  }
  p.restore();
}

void DrawTextAt(TCanvas& Canvas, int32_t X, int32_t Y, const std::string& Text) {
  const TMeasure& measure = CachedMeasure(Canvas);
  QPainter& p = Canvas.Painter();
  // Font and pen stay set on the painter afterwards, as nothing is saved or restored here.
  p.setFont(measure.font);
  p.setPen(ToQColor(Canvas.Font()->Color()));
  p.drawText(X, Y + measure.metrics.ascent(), ToQString(Text));
}

int32_t LineHeight(TCanvas& Canvas) { return CachedMeasure(Canvas).Height(); }

void DrawAngleText(TCanvas& Canvas, TRect Rect, const std::string& Text, THAlign HAlign,
                   TVAlign VAlign, bool WordWrap, int32_t Angle) {
  // Brings any angle, negative ones too, into 0 to 359 for the switch below: -90 becomes 270 and
  // 450 becomes 90.
  Angle = (Angle % 360 + 360) % 360;
  Rect.Left += 2;
  Rect.Top += 2;
  Rect.Right -= 1;
  Rect.Bottom -= 1;
  TAIStringList lines("DrawAngleText sl");
  // Lines of text standing upright run along the rectangle's height, so that is the length they
  // are wrapped to.
  Lines(Canvas, Text, Angle % 180 != 0 ? Height(Rect) : Width(Rect), WordWrap, lines);
  std::vector<int32_t> widths;
  int32_t lineHeight = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    widths.push_back(Canvas.TextWidth(lines.Get(i)));
    lineHeight = std::max(lineHeight, Canvas.TextHeight(lines.Get(i)));
  }
  const int32_t blockHeight = lines.Count() * lineHeight;
  QPainter& p = Canvas.Painter();
  const QFont font = Canvas.Font()->ToQFont();
  const int32_t ascent = QFontMetrics(font, Canvas.Device()).ascent();
  // Any other angle keeps the previous line's placing (none for the first).
  int32_t offsetX = 0, offsetY = 0, boxWidth = 0, boxHeight = 0, stepX = 0, stepY = 0;
  // Each line has its own box. At 0 and 180 its width is the line's and its height the block's; at
  // 90 and 270 the two change places, so there VAlign aligns the single lines and HAlign the
  // block.
  for (int b = 0; b < lines.Count(); ++b) {
    const int32_t w = widths[static_cast<size_t>(b)];
    switch (Angle) {
      case 0:
        offsetX = 0, offsetY = 0, boxWidth = w, boxHeight = blockHeight;
        stepX = 0, stepY = lineHeight;
        break;
      case 90:
        offsetX = 0, offsetY = w, boxWidth = blockHeight, boxHeight = w;
        stepX = lineHeight, stepY = 0;
        break;
      case 180:
        // Upside down, the origin is the box's lower right corner and further lines go upwards.
        offsetX = w, offsetY = blockHeight, boxWidth = w, boxHeight = blockHeight;
        stepX = 0, stepY = -lineHeight;
        break;
      case 270:
        // The text runs downwards from the box's upper right corner, and further lines go to the
        // left.
        offsetX = blockHeight, offsetY = 0, boxWidth = blockHeight, boxHeight = w;
        stepX = -lineHeight, stepY = 0;
        break;
      default:
        break;
    }
    int32_t left = Rect.Left;
    if (HAlign == ahRight) left = Rect.Right - boxWidth;
    if (HAlign == ahCenter) left = Rect.Left + (Width(Rect) - boxWidth) / 2;
    int32_t top = Rect.Top;
    if (VAlign == avBottom) top = Rect.Bottom - boxHeight;
    if (VAlign == avCenter) top = Rect.Top + (Height(Rect) - boxHeight) / 2;
    // Saved for each line, because translate and rotate add to the current transformation and the
    // next line must start from the unrotated one.
    p.save();
    p.setFont(font);
    p.setPen(ToQColor(Canvas.Font()->Color()));
    p.translate(left + offsetX + b * stepX, top + offsetY + b * stepY);
    p.rotate(-Angle);  // counter-clockwise on the screen
    p.drawText(0, ascent, ToQString(lines.Get(b)));
    p.restore();
  }
}

void PrintRectText(TCanvas& Canvas, const std::string& Text, TRect Rect, const TRect& ClipRect,
                   THAlign HAlign, bool WordWrap, bool IsRTF, int32_t& NextChar) {
  if (IsRTF) {
    CurrentRTF().PrintText(Canvas, Text, Rect, ClipRect, HAlign, WordWrap, NextChar);
    return;
  }
  // For a plain value NextChar is neither read nor changed: the text is drawn from its beginning.
  DrawRectText(Canvas, Text, Rect, ClipRect, HAlign, avTop, WordWrap, false, 0);
}
