/*
 * Draws a centimetre ruler, along the width or the height, with a red mark at the cursor's
 * position. Each setter stores its value and asks for a repaint only when the value differs, so
 * repeated mouse and scroll events cost nothing. PixelOf converts centimetres to pixels for both
 * the scale and the red mark, which keeps them in step.
 */
#include "dbui/forms/designer/design_ruler.h"

#include <QPainter>
#include <cmath>

#include "platform/widgets/reportpack/frx_engine.h"

tDesignRuler::tDesignRuler(TComponent* AOwner) : TCustomControl(AOwner) {
  SetHeight(kThickness);
}

void tDesignRuler::SetVertical(bool Value) {
  if (vertical_ == Value) return;
  vertical_ = Value;
  Invalidate();
}

void tDesignRuler::SetOffset(int32_t Value) {
  if (offset_ == Value) return;
  offset_ = Value;
  Invalidate();
}

void tDesignRuler::SetStart(int32_t Value) {
  if (start_ == Value) return;
  start_ = Value;
  Invalidate();
}

void tDesignRuler::SetPosition(double Value) {
  if (position_ == Value) return;
  position_ = Value;
  Invalidate();
}

double tDesignRuler::PixelOf(double Centimetres) const {
  return offset_ - start_ + Centimetres * kFrxPixelsPerCm;
}

void tDesignRuler::Paint() { PaintOn(Canvas()->Painter()); }

void tDesignRuler::PaintOn(QPainter& p) {
  const int length = vertical_ ? Height() : Width();
  const int across = vertical_ ? Width() : Height();
  p.fillRect(QRect(0, 0, Width(), Height()), QColor(250, 250, 250));
  p.setPen(QColor(160, 160, 160));
  if (vertical_)
    p.drawLine(across - 1, 0, across - 1, length);
  else
    p.drawLine(0, across - 1, length, across - 1);
  // A line across the ruler at Along, Size pixels long from its inner edge.
  auto mark = [&](double along, int size) {
    int at = int(std::lround(along));
    if (vertical_)
      p.drawLine(across - size, at, across - 1, at);
    else
      p.drawLine(at, across - size, at, across - 1);
  };
  QFont font;
  font.setPixelSize(9);
  p.setFont(font);
  // Millimetres from the first one in sight to the last.
  const int first = int(std::floor((start_ - offset_) / kFrxPixelsPerMm));
  const int last = int(std::ceil((start_ - offset_ + length) / kFrxPixelsPerMm));
  for (int mm = std::max(first, 0); mm <= last; ++mm) {
    double along = PixelOf(mm / 10.0);
    p.setPen(QColor(90, 90, 90));
    if (mm % 10 != 0) {
      // Millimetre 13 gets 4 pixels and 15 gets 7; 20 divides by ten and takes the full-width line
      // below.
      mark(along, mm % 5 == 0 ? 7 : 4);
      continue;
    }
    mark(along, across);
    if (mm == 0) continue;
    QString number = QString::number(mm / 10);
    p.setPen(QColor(40, 40, 40));
    // The box ends one pixel before the centimetre line, so a number stands ahead of its own line.
    if (vertical_)
      p.drawText(QRectF(1, along - 11, across - 3, 10), Qt::AlignRight | Qt::AlignVCenter,
                 number);
    else
      p.drawText(QRectF(along - 12, 1, 11, 11), Qt::AlignRight | Qt::AlignVCenter, number);
  }
  p.setPen(QPen(QColor(220, 0, 0), 1));
  mark(PixelOf(position_), across);
}
