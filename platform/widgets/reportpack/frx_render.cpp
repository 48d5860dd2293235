// Painting of prepared pages with QPainter.
#include "platform/widgets/reportpack/frx_render.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include "platform/widgets/printers.h"
#include "platform/widgets/qt_text.h"

namespace {

Qt::PenStyle PenStyleOf(TfrxFrameStyle style) {
  switch (style) {
    case fsDash:
      return Qt::DashLine;
    case fsDot:
      return Qt::DotLine;
    case fsDashDot:
      return Qt::DashDotLine;
    case fsDashDotDot:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

QPen PenOf(const TfrxPreparedItem& item) {
  QPen pen(ToQColor(item.FrameColor));
  pen.setWidthF(item.FrameWidth);
  pen.setStyle(PenStyleOf(item.FrameStyle));
  return pen;
}

void PaintFrame(QPainter& p, const TfrxPreparedItem& item, const QRectF& r) {
  if (item.FrameTyp == 0) return;
  p.setPen(PenOf(item));
  if (item.FrameTyp & ftTop) p.drawLine(r.topLeft(), r.topRight());
  if (item.FrameTyp & ftBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  if (item.FrameTyp & ftLeft) p.drawLine(r.topLeft(), r.bottomLeft());
  if (item.FrameTyp & ftRight) p.drawLine(r.topRight(), r.bottomRight());
}

void PaintText(QPainter& p, const TfrxPreparedItem& item, const QRectF& r, double dpiY) {
  QFont font(ToQString(item.FontName));
  // Points are device points: the painter's scale would count them twice.
  font.setPointSizeF(item.FontSize * 96.0 / dpiY);
  font.setBold((item.FontStyle & fsBold) != 0);
  font.setItalic((item.FontStyle & fsItalic) != 0);
  font.setUnderline((item.FontStyle & fsUnderline) != 0);
  font.setStrikeOut((item.FontStyle & fsStrikeOut) != 0);
  p.setFont(font);
  p.setPen(ToQColor(item.FontColor));
  int flags = 0;
  switch (item.HAlign) {
    case haRight:
      flags |= Qt::AlignRight;
      break;
    case haCenter:
      flags |= Qt::AlignHCenter;
      break;
    case haBlock:
      flags |= Qt::AlignJustify;
      break;
    default:
      flags |= Qt::AlignLeft;
  }
  switch (item.VAlign) {
    case vaBottom:
      flags |= Qt::AlignBottom;
      break;
    case vaCenter:
      flags |= Qt::AlignVCenter;
      break;
    default:
      flags |= Qt::AlignTop;
  }
  if (item.WordWrap) flags |= Qt::TextWordWrap;
  // Two pixels of room inside the frame, as cells are drawn on screen.
  QRectF inner = r.adjusted(2, 1, -2, -1);
  p.save();
  p.setClipRect(r);
  if (item.Rotation != 0) {
    p.translate(r.center());
    p.rotate(-item.Rotation);
    bool across = item.Rotation % 180 != 0;
    QSizeF size = across ? QSizeF(inner.height(), inner.width()) : inner.size();
    p.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), flags,
               ToQString(item.Text));
  } else {
    p.drawText(inner, flags, ToQString(item.Text));
  }
  p.restore();
}

void PaintShape(QPainter& p, const TfrxPreparedItem& item, const QRectF& r) {
  p.setPen(PenOf(item));
  p.setBrush(item.Fill == clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(item.Fill)));
  switch (item.Shape) {
    case skRoundRectangle:
      p.drawRoundedRect(r, 8, 8);
      break;
    case skEllipse:
      p.drawEllipse(r);
      break;
    case skTriangle: {
      QPointF pts[3] = {{r.center().x(), r.top()}, r.bottomRight(), r.bottomLeft()};
      p.drawPolygon(pts, 3);
      break;
    }
    case skDiamond: {
      QPointF pts[4] = {{r.center().x(), r.top()},
                        {r.right(), r.center().y()},
                        {r.center().x(), r.bottom()},
                        {r.left(), r.center().y()}};
      p.drawPolygon(pts, 4);
      break;
    }
    case skDiagonal1:
      p.drawLine(r.bottomLeft(), r.topRight());
      break;
    case skDiagonal2:
      p.drawLine(r.topLeft(), r.bottomRight());
      break;
    default:
      p.drawRect(r);
  }
  p.setBrush(Qt::NoBrush);
}

}  // namespace

void PaintPreparedPage(QPainter& Painter, const TfrxPreviewPages& Pages, int Index, double Scale) {
  const TfrxPreparedPage& page = Pages.Page(Index);
  double dpiY = Painter.device() != nullptr ? Painter.device()->logicalDpiY() : 96.0;
  Painter.save();
  Painter.scale(Scale, Scale);
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  for (const TfrxPreparedItem& item : page.Items) {
    QRectF r(item.Left, item.Top, item.Width, item.Height);
    if (item.Kind != pkShape && item.Kind != pkLine && item.Fill != clNone)
      Painter.fillRect(r, ToQColor(item.Fill));
    switch (item.Kind) {
      case pkText:
        PaintText(Painter, item, r, dpiY);
        PaintFrame(Painter, item, r);
        break;
      case pkLine:
        Painter.setPen(PenOf(item));
        if (item.Width == 0 || item.Height == 0 || item.Diagonal)
          Painter.drawLine(r.topLeft(), r.bottomRight());
        else
          Painter.drawLine(r.topLeft(), r.topRight());
        break;
      case pkShape:
        PaintShape(Painter, item, r);
        break;
      case pkPicture:
        if (item.PictureIndex >= 0) Painter.drawImage(r, Pages.Picture(item.PictureIndex));
        PaintFrame(Painter, item, r);
        break;
    }
  }
  Painter.restore();
}

QImage RenderPreparedPage(const TfrxPreviewPages& Pages, int Index, double Zoom) {
  const TfrxPreparedPage& page = Pages.Page(Index);
  QImage image(int(page.Width * Zoom + 0.5), int(page.Height * Zoom + 0.5), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // A picture has 96 pixels per inch (its default dots per metre).
  PaintPreparedPage(painter, Pages, Index, Zoom);
  return image;
}

void PrintPreparedPages(const TfrxPreviewPages& Pages, QPrinter& Printer) {
  auto layoutOf = [](const TfrxPreparedPage& page) {
    QSizeF mm(page.Width * 25.4 / 96.0, page.Height * 25.4 / 96.0);
    QPageLayout::Orientation o =
        mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    QSizeF portrait = o == QPageLayout::Landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), o, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
  };
  if (Pages.Count() == 0) return;
  Printer.setFullPage(true);
  Printer.setPageLayout(layoutOf(Pages.Page(0)));
  QPainter painter;
  if (!painter.begin(&Printer)) throw EPrinter(CannotBeginPrintingText(Printer));
  for (int i = 0; i < Pages.Count(); ++i) {
    if (i > 0) {
      Printer.setPageLayout(layoutOf(Pages.Page(i)));
      Printer.newPage();
    }
    double scale = Printer.resolution() / 96.0;
    PaintPreparedPage(painter, Pages, i, scale);
  }
  painter.end();
}
