// A page that looks like a passport's data page for the recognition tests
// and the benchmark: Cyrillic labels and values in DejaVu Sans, a date, a
// number and two machine-readable lines, drawn at 300 dpi, saved as PNG,
// JPEG (Qt) and TIFF (libtiff).
#pragma once

#include <tiffio.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <string>

namespace ocrtest {

inline constexpr char kSurname[] = "ИВАНОВ";
inline constexpr char kNumber[] = "4509 123456";

inline QImage PassportPage() {
  // A5 across at 300 dpi.
  QImage page(2480, 1748, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(11811);
  page.setDotsPerMeterY(11811);
  QPainter painter(&page);
  painter.setPen(Qt::black);
  QFont label(QString::fromUtf16(u"DejaVu Sans"));
  label.setPixelSize(42);
  QFont value(QString::fromUtf16(u"DejaVu Sans"));
  value.setPixelSize(64);
  value.setBold(true);
  QFont mrz(QString::fromUtf16(u"DejaVu Sans Mono"));
  mrz.setPixelSize(56);
  const struct {
    const char16_t* label;
    const char16_t* value;
  } rows[] = {{u"Фамилия", u"ИВАНОВ"},
              {u"Имя", u"ПЁТР"},
              {u"Дата рождения", u"12.03.1985"},
              {u"Серия и номер", u"4509 123456"}};
  int y = 200;
  for (const auto& row : rows) {
    painter.setFont(label);
    painter.drawText(160, y, QString::fromUtf16(row.label));
    painter.setFont(value);
    painter.drawText(160, y + 90, QString::fromUtf16(row.value));
    y += 260;
  }
  painter.setFont(mrz);
  painter.drawText(120, 1450, QString::fromUtf16(u"P<RUSIVANOV<<PETR<<<<<<<<<<<<<<<<<<<<<<<<<<"));
  painter.drawText(120, 1560, QString::fromUtf16(u"4509123456RUS8503121M3001017<<<<<<<<<<<<<<02"));
  painter.end();
  return page;
}

inline bool SaveTiff(const QImage& image, const std::string& fileName) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  TIFF* tif = TIFFOpen(fileName.c_str(), "w");
  if (tif == nullptr) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(rgb.width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(rgb.height()));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
  bool ok = true;
  for (int y = 0; y < rgb.height() && ok; ++y) {
    ok = TIFFWriteScanline(tif, const_cast<uchar*>(rgb.constScanLine(y)), static_cast<uint32_t>(y),
                           0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

}  // namespace ocrtest
