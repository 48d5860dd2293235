// A passport's data page as a scan for the tests that read its machine-
// readable zone: a heading and the zone's two lines of a French passport of
// DUPONT JEAN PIERRE, drawn with Qt in the machine's monospace font (bold and
// spaced a little, as the zone's OCR-B stands in a real passport), at about
// 300 dpi.
#pragma once

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <string>

namespace mrztest {

inline constexpr char kLine1[] = "P<FRADUPONT<<JEAN<PIERRE<<<<<<<<<<<<<<<<<<<<";
inline constexpr char kLine2[] = "18FP725146FRA8503127M3006117<<<<<<<<<<<<<<<8";

// The page with the zone's lines Line1 and Line2.
inline QImage PassportPage(const char* Line1 = kLine1, const char* Line2 = kLine2) {
  QImage page(2000, 600, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(11811);
  page.setDotsPerMeterY(11811);
  QPainter painter(&page);
  painter.setPen(Qt::black);
  QFont heading(QString::fromUtf16(u"DejaVu Sans"));
  heading.setPixelSize(48);
  painter.setFont(heading);
  painter.drawText(80, 110, QString::fromUtf16(u"PASSEPORT  PASSPORT"));
  QFont zone(QString::fromUtf16(u"DejaVu Sans Mono"));
  zone.setPixelSize(60);
  zone.setBold(true);
  zone.setLetterSpacing(QFont::PercentageSpacing, 110);
  painter.setFont(zone);
  painter.drawText(60, 400, QString::fromLatin1(Line1));
  painter.drawText(60, 508, QString::fromLatin1(Line2));
  return page;
}

// The page as the bytes of a picture file of Format ("PNG", "JPG").
inline std::string PageBytes(const QImage& Page, const char* Format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Page.save(&buffer, Format, 92);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace mrztest
