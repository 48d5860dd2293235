/*
 * Draws text and pictures through a QPainter and answers size and font questions from the same
 * paint device. The shared base does most of the work and reaches its target through GetCanvas and
 * GetDevice, which the two concrete renderers supply. SetFont has to come before text is drawn or
 * measured, since it builds the Qt font used there, while fontInfo_ decides how characters are
 * spaced. Pictures end in DrawImage, on the printer after bitmaps and JPEGs have been converted.
 */
#include "lib/render/canvas_render.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "lib/images/dots.h"
#include "lib/images/img_utils.h"
#include "platform/widgets/qt_text.h"

void tACanvasRender::GetResolution(int32_t& X, int32_t& Y) {
  QPaintDevice* device = GetDevice();
  X = RoundDots(device->logicalDpiX() * Scale);
  Y = RoundDots(device->logicalDpiY() * Scale);
}

void tACanvasRender::GetPixSize(int32_t& Width, int32_t& Height) {
  QPaintDevice* device = GetDevice();
  Width = device->width();
  Height = device->height();
}

void tACanvasRender::GetSize(int32_t& Width, int32_t& Height) {
  QPaintDevice* device = GetDevice();
  Width = device->widthMM();
  Height = device->heightMM();
}

void tACanvasRender::SetFont(const tLogFont& Font) {
  // TextOut takes colour and orientation from font_ but glyphs from qfont_, so both must change
  // together.
  font_ = Font;
  qfont_ = ToQFont(Font, GetDevice());
}

// The Scale argument hides the factor that GetResolution uses, and matters only where characters
// are placed one by one.
void tACanvasRender::TextOut(int32_t X, int32_t Y, const std::string& Text, double Scale) {
  if (fontInfo_ == nullptr || Text.empty()) return;
  QPainter& painter = GetHandle();
  painter.save();
  painter.setFont(qfont_);
  painter.setPen(ToQColor(ColorToRGB(font_.Color)));
  double baseline = Y;
  if (fontInfo_->Has(styUpLine)) baseline -= 0.75 * QFontMetricsF(qfont_, GetDevice()).ascent();
  QString text = OemToQString(Text);
  bool scalable = fontInfo_->Has(styScalable);
  if (font_.Orientation != 0) {
    // Orientation counts tenths of a degree counter-clockwise while Qt turns clockwise, hence the
    // sign: 900 becomes -90. Moving the origin first makes the start of the text the pivot.
    painter.translate(X, baseline);
    painter.rotate(-font_.Orientation / 10.0);
    painter.drawText(QPointF(0, 0), text);
  } else if (scalable && fontInfo_->CharSpacing == 0) {
    painter.drawText(QPointF(X, baseline), text);
  } else if (!scalable) {
    // A line printer's characters sit on a fixed grid, whatever the glyphs'
    // own widths.
    double step = Scale * fontInfo_->GetCharSizeX();
    // Truncating the product, not the step, keeps lost fractions from adding up: a step of 7.5
    // gives offsets 0, 7, 15, 22.
    for (qsizetype i = 0; i < text.size(); ++i)
      painter.drawText(QPointF(X + std::trunc(step * i), baseline), QString(text[i]));
  } else {
    QFontMetricsF metrics(qfont_, GetDevice());
    double x = X;
    for (QChar c : text) {
      painter.drawText(QPointF(x, baseline), QString(c));
      x += std::trunc(Scale * (metrics.horizontalAdvance(c) + fontInfo_->CharSpacing));
    }
  }
  painter.restore();
}

int32_t tACanvasRender::TextWidth(const std::string& Text) {
  if (fontInfo_ != nullptr && fontInfo_->Has(styScalable))
    return TruncDots(QFontMetricsF(qfont_, GetDevice()).horizontalAdvance(OemToQString(Text)));
  return tARender::TextWidth(Text);
}

bool tACanvasRender::IsValidFontName() {
  return QFontDatabase::families().contains(ToQString(font_.Name), Qt::CaseInsensitive);
}

void tACanvasRender::TextMetrics(tTextMetric& Metric) { Metric = MetricsOf(qfont_, GetDevice()); }

void tACanvasRender::DrawImage(const TRect& Rect, const QImage& Image, int32_t Angle) {
  QRect target(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  // normalized() copes with a rectangle whose edges are swapped. Mirroring both ways equals a half
  // turn; any other angle draws the image unturned.
  GetHandle().drawImage(target.normalized(), Angle == 180 ? Image.mirrored(true, true) : Image);
}

void tACanvasRender::StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) {
  DrawImage(Rect, Graphic.Image(), Angle);
}

tCanvasRender::tCanvasRender(TCanvas* Canvas) { SetCanvas(Canvas); }

// Canvas must not be null. The font stays as built for the previous canvas until the next SetFont.
void tCanvasRender::SetCanvas(TCanvas* Canvas) {
  canvas_ = Canvas;
  canvas_->Brush()->SetStyle(bsClear);
}

void tCanvasRender::SetOrientation(TPrinterOrientation Value) {
  // The handler runs first, even for an unchanged value, and GetOrientation still gives it the old
  // one.
  if (OnChangeOrientation) OnChangeOrientation(this, Value);
  orientation_ = Value;
}

tPrinterCanvasRender::tPrinterCanvasRender(TPrinter* Printer) : printer_(Printer) {
  printer_->Canvas()->Brush()->SetStyle(bsClear);
}

QPaintDevice* tPrinterCanvasRender::GetDevice() { return printer_->QtPrinter(); }

TPrinterOrientation tPrinterCanvasRender::GetOrientation() {
  return printer_->QtPrinter()->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape
                                                                                     : poPortrait;
}

void tPrinterCanvasRender::SetOrientation(TPrinterOrientation Value) {
  if (OnChangeOrientation) OnChangeOrientation(this, Value);
  // The current orientation is read back from the printer, so the page layout is touched only for
  // a real change, though the handler hears of each call.
  if (Value != GetOrientation())
    printer_->QtPrinter()->setPageOrientation(Value == poLandscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
}

void tPrinterCanvasRender::StretchDraw(const TRect& Rect, TGraphic& Graphic, int32_t Angle) {
  if (dynamic_cast<TBitmap*>(&Graphic) != nullptr ||
      dynamic_cast<TJPEGImage*>(&Graphic) != nullptr) {
    Owned<TBitmap> bitmap = GetBitmapFrom(Graphic);
    bitmap->SetPixelFormat24();
    DrawImage(Rect, bitmap->Image(), Angle);
    return;
  }
  tACanvasRender::StretchDraw(Rect, Graphic, Angle);
}
