// Cells of the banded model on a canvas.
#include "uiframework/forms/reports/banded/ar_cell_paint.h"

#include <QPainter>
#include <algorithm>

#include "platform/os/codepage.h"
#include "uiframework/forms/reports/banded/ar_graphics.h"
#include "uiframework/forms/reports/banded/ar_rects.h"
#include "uiframework/forms/reports/banded/ar_text.h"

namespace {

// The darkening a grey selection adds by inverting the pattern.
constexpr TColor kGraySelection = 0x02181818;

void SetFont(const TARCell& Cell, TCanvas& Canvas, bool Highlighted) {
  TFont* font = Canvas.Font();
  font->SetName(Cell.FontName());
  font->SetSize(Cell.FontSize());
  font->SetColor(Highlighted ? clHighlightText : Cell.FontColor());
  font->SetStyle(Cell.FontStyle());
}

std::string CellText(const TARCell& Cell, TCanvas& Canvas) {
  return Canvas.Font()->Charset() == kAROemCharset ? os::OemToAnsi(Cell.Value()) : Cell.Value();
}

// A Shared cell without its cell above: its place, crossed.
void PaintCrossed(const TARCell& Cell, TCanvas& Canvas, const TRect& Rect) {
  const int32_t right = Rect.Left + Cell.Width();
  Canvas.Pen()->SetColor(clBlack);
  Canvas.Rectangle(Rect.Left, Rect.Top, right, Rect.Bottom);
  Canvas.MoveTo(Rect.Left, Rect.Top);
  Canvas.LineTo(right, Rect.Bottom);
  Canvas.MoveTo(right, Rect.Top);
  Canvas.LineTo(Rect.Left, Rect.Bottom);
}

// Background, picture, text and lines of a cell that is neither covered
// nor crossed. Print draws the text by pages (PrintRectText).
void PaintBody(TARCell& Cell, TCanvas& Canvas, const TRect& Rect, const TRect& ClipRect,
               bool Highlighted, bool Print) {
  Canvas.Brush()->SetColor(Highlighted ? clHighlight : Cell.Color());
  Canvas.Brush()->SetStyle(bsSolid);
  Canvas.FillRect(TRect{Rect.Left, Rect.Top, Rect.Left + Cell.Width(), Rect.Bottom});
  const int32_t frame = Cell.FrameWidth();
  const TRect text{Rect.Left + frame, Rect.Top + frame, Rect.Right - frame, Rect.Bottom - frame};
  if (Cell.HasGraphic()) PaintGraphic(Cell, *Cell.Picture(), Canvas, text);
  SetFont(Cell, Canvas, Highlighted);
  if (Print)
    PrintRectText(Canvas, CellText(Cell, Canvas), text, ClipRect, Cell.HAlign(), Cell.WordWrap(),
                  Cell.IsRTF(), Cell.NextChar);
  else
    DrawRectText(Canvas, CellText(Cell, Canvas), text, ClipRect, Cell.HAlign(), Cell.VAlign(),
                 Cell.WordWrap(), Cell.IsRTF(), Cell.TextAngle());
  PaintFrames(Cell, Canvas, Rect);
}

void PaintSelection(TCanvas& Canvas, const TRect& Rect, TSelectedCellStyle Style) {
  QPainter& p = Canvas.Painter();
  if (Style == scsInvert) {
    p.save();
    QPen dotted(Qt::black, 1, Qt::DotLine);
    p.setPen(dotted);
    p.setBrush(Qt::NoBrush);
    QRect r = ToQRect(Rect).adjusted(0, 0, -1, -1);
    for (int i = 0; i < 3; ++i, r.adjust(1, 1, -1, -1)) p.drawRect(r);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(ToQRect(Rect), Qt::white);
    p.restore();
  } else if (Style == scsGray) {
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(ToQRect(Rect).adjusted(1, 1, 0, 0), ToQColor(kGraySelection & 0xFFFFFF));
    p.restore();
  }
}

void PaintFocus(TCanvas& Canvas, const TRect& Rect, TFocusedCellStyle Style) {
  if (Style != fcsRect && Style != fcsRoundRect) return;  // the ants are animated elsewhere
  QPainter& p = Canvas.Painter();
  p.save();
  p.setPen(QPen(ToQColor(clGray), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  const QRect r = ToQRect(Rect).adjusted(1, 1, -2, -2);
  if (Style == fcsRect)
    p.drawRect(r);
  else
    p.drawRoundedRect(r, 10, 10);
  p.restore();
}

}  // namespace

void PaintCell(TARCell& Cell, TCanvas& Canvas, const TRect& Rect, const TRect& ClipRect,
               TSelectedCellStyle SelectedStyle, TFocusedCellStyle FocusedStyle) {
  if (Rect.Right <= 0) return;
  TARCell* cell = &Cell;
  if (Cell.GetInUse()) {
    cell = Cell.GetTopCell();
    if (cell == &Cell) return;
  }
  const bool highlighted = cell->Selected() && SelectedStyle == scsSelected;
  if (cell->Shared() && !cell->GetInUse()) {
    Canvas.Brush()->SetColor(highlighted ? clHighlight : cell->Color());
    PaintCrossed(*cell, Canvas, Rect);
    return;
  }
  PaintBody(*cell, Canvas, Rect, ClipRect, highlighted, false);
  if (cell->Selected()) PaintSelection(Canvas, Rect, SelectedStyle);
  if (cell->Focused()) PaintFocus(Canvas, Rect, FocusedStyle);
}

void PaintFrames(const TARCell& Cell, TCanvas& Canvas, const TRect& Rect) {
  QPainter& p = Canvas.Painter();
  for (int side = 0; side < 4; ++side) {
    const int32_t w = Cell.GetFrameWidths(TFrameStyles(side));
    if (w <= 0) continue;
    QRect strip;
    switch (side) {
      case frLeft:
        strip = QRect(Rect.Left, Rect.Top, w, Rect.Bottom - Rect.Top);
        break;
      case frRight:
        strip = QRect(Rect.Right - w, Rect.Top, w, Rect.Bottom - Rect.Top);
        break;
      case frTop:
        strip = QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, w);
        break;
      default:
        strip = QRect(Rect.Left, Rect.Bottom - w, Rect.Right - Rect.Left, w);
        break;
    }
    p.fillRect(strip, ToQColor(Cell.GetFrameColors(TFrameStyles(side))));
  }
}

void PaintGraphic(const TARCell& Cell, const TARPicture& Graphic, TCanvas& Canvas,
                  const TRect& Rect) {
  const QImage image = ARGraphicImage(Graphic);
  if (image.isNull()) return;
  if (Cell.AutoSize()) {
    Canvas.StretchDraw(Rect, image);
    return;
  }
  const int32_t width = Rect.Right - Rect.Left, height = Rect.Bottom - Rect.Top;
  if (Cell.Tile()) {
    // Copies overlap by a pixel; a picture one pixel wide or high steps by
    // one pixel (its overlapping step would be zero).
    const int32_t stepX = std::max(image.width() - 1, 1);
    const int32_t stepY = std::max(image.height() - 1, 1);
    QPainter& p = Canvas.Painter();
    p.save();
    p.setClipRect(ToQRect(Rect), Qt::IntersectClip);
    const int32_t columns = width / stepX + 2, rows = height / stepY + 2;
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t column = 0; column < columns; ++column)
        Canvas.Draw(Rect.Left + column * stepX, Rect.Top + row * stepY, image);
    p.restore();
    return;
  }
  int32_t x = Rect.Left, y = Rect.Top;
  if (Cell.HAlign() == ahRight) x = Rect.Right - image.width();
  if (Cell.HAlign() == ahCenter) x = Rect.Left + (width - image.width()) / 2;
  if (Cell.VAlign() == avBottom) y = Rect.Bottom - image.height();
  if (Cell.VAlign() == avCenter) y = Rect.Top + (height - image.height()) / 2;
  Canvas.Draw(x, y, image);
}

int32_t CellHeight(TARCell& Cell, TCanvas& Canvas) {
  const int32_t frame = Cell.FrameWidth();
  SetFont(Cell, Canvas, false);
  int32_t height =
      TextHeight(Canvas, CellText(Cell, Canvas), Cell.Width() - 2 * frame, Cell.HAlign(),
                 Cell.VAlign(), Cell.WordWrap(), Cell.IsRTF(), Cell.IsRTF() ? Cell.NextChar : 0) +
      2 * frame + 2;
  if (Cell.AutoStretch() && Cell.HasGraphic())
    height = std::max(height, Cell.Picture()->Height() - Cell.PrintedHeight);
  return height;
}

int32_t ContinuePrint(TARCell& Cell, TCanvas& Canvas, const TRect& Rect, const TRect& ClipRect) {
  const int32_t result = std::min(Rect.Bottom, ClipRect.Bottom);
  if (Rect.Right <= 0 || Cell.GetInUse()) return result;
  const TRect moved{Rect.Left, Rect.Top - Cell.PrintedHeight, Rect.Right,
                    Rect.Bottom - Cell.PrintedHeight};
  QPainter& p = Canvas.Painter();
  p.save();
  p.setClipRect(ToQRect(ClipRect), Qt::IntersectClip);
  if (Cell.Shared())
    PaintCrossed(Cell, Canvas, moved);
  else
    PaintBody(Cell, Canvas, moved, ClipRect, false, true);
  p.restore();
  Cell.PrintedHeight = std::max(0, ClipRect.Bottom - moved.Top);
  return result;
}
