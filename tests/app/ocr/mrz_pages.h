// Passport data pages as a scanner gives them, made from a seed: a heading,
// a few printed fields and the two lines of a passport's machine-readable
// zone (check digits computed), drawn with Qt in a monospace font at the
// zone's own pitch of ten characters an inch, at 200 dpi, turned by up to
// 3 degrees either way, with grey noise and specks. The same seed gives the
// same page, so a page that reads badly can be looked at again.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace mrzpages {

inline constexpr int kDpi = 200;

struct TPage {
  std::string Line1;
  std::string Line2;
  double Skew = 0;  // degrees, clockwise
  QImage Image;
};

// The zone's check digit of Text (weights 7, 3, 1; letters from 10 on, the
// filler 0).
inline char CheckDigit(const std::string& Text) {
  static constexpr int kWeights[] = {7, 3, 1};
  int sum = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
    sum += value * kWeights[i % 3];
  }
  return static_cast<char>('0' + sum % 10);
}

inline std::string Filled(std::string Text, size_t Length) {
  Text.resize(Length, '<');
  return Text;
}

// The two lines of a passport (44 characters each) of a person made from
// Random.
inline void MakeZone(std::mt19937& Random, std::string& Line1, std::string& Line2) {
  static const char* const kSurnames[] = {
      "MUSTERMANN", "DUPONT",  "ERIKSSON",     "ROSSI",  "GARCIA LOPEZ", "SMIRNOVA",
      "KOWALSKI",   "NGUYEN",  "OBRIEN",       "ZHANG",  "MUELLER",      "IVANOV",
      "KARIMOV",    "SCHMIDT", "VAN DER BERG", "HANSEN", "PAPADOPOULOU", "TANAKA"};
  static const char* const kGivenNames[] = {
      "ERIKA", "JEAN PIERRE", "ANNA MARIA", "LUCA",   "SOFIA", "OLGA",  "PIOTR",  "MINH",  "SEAN",
      "WEI",   "HANS",        "PETR",       "RUSTAM", "JULIA", "KLAAS", "INGRID", "ELENI", "YUKI"};
  static const char* const kStates[] = {"D",   "FRA", "SWE", "ITA", "ESP", "POL", "VNM", "IRL",
                                        "CHN", "NLD", "NOR", "GRC", "JPN", "UZB", "GBR", "USA"};
  const auto pick = [&](const auto& List) {
    return std::string(List[Random() % (sizeof(List) / sizeof(List[0]))]);
  };
  const auto digits = [&](int Count) {
    std::string text;
    for (int i = 0; i < Count; ++i) text += static_cast<char>('0' + Random() % 10);
    return text;
  };
  std::string surname = pick(kSurnames), given = pick(kGivenNames);
  std::replace(surname.begin(), surname.end(), ' ', '<');
  std::replace(given.begin(), given.end(), ' ', '<');
  const std::string state = Filled(pick(kStates), 3);
  Line1 = Filled("P<" + state + surname + "<<" + given, 44);
  // A number of letters and digits, now and then shorter than its field.
  std::string number;
  const int length = Random() % 4 == 0 ? 8 : 9;
  for (int i = 0; i < length; ++i) {
    const bool letter = i < 2 && Random() % 2 == 0;
    number +=
        letter ? static_cast<char>('A' + Random() % 26) : static_cast<char>('0' + Random() % 10);
  }
  number = Filled(number, 9);
  const auto date = [&](int FirstYear, int Years) {
    const int year = (FirstYear + static_cast<int>(Random() % Years)) % 100;
    const int month = 1 + static_cast<int>(Random() % 12),
              day = 1 + static_cast<int>(Random() % 28);
    char text[7];
    std::snprintf(text, sizeof text, "%02d%02d%02d", year, month, day);
    return std::string(text);
  };
  const std::string birth = date(1950, 55), expiry = date(2027, 10);
  const std::string sex = Random() % 2 ? "M" : "F";
  const std::string personal = Random() % 3 == 0 ? Filled(digits(10), 14) : Filled("", 14);
  const char personalCheck = personal[0] == '<' ? '<' : CheckDigit(personal);
  const std::string upper = number + CheckDigit(number) + state + birth + CheckDigit(birth) + sex +
                            expiry + CheckDigit(expiry) + personal + personalCheck;
  const std::string composite = upper.substr(0, 10) + upper.substr(13, 7) + upper.substr(21, 22);
  Line2 = upper + CheckDigit(composite);
}

// The page of Seed.
inline TPage MakePage(uint32_t Seed) {
  std::mt19937 random(Seed);
  TPage page;
  MakeZone(random, page.Line1, page.Line2);
  // The data page of a passport, 125 x 88 mm, with a margin of the scanner's
  // glass around it.
  const int width = 125 * kDpi * 10 / 254 + 120, height = 88 * kDpi * 10 / 254 + 120;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(238, 236, 230));
  image.setDotsPerMeterX(kDpi * 10000 / 254);
  image.setDotsPerMeterY(kDpi * 10000 / 254);
  page.Skew = (static_cast<int>(random() % 601) - 300) / 100.0;
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(page.Skew);
    painter.translate(-width / 2.0, -height / 2.0);
    painter.fillRect(60, 60, width - 120, height - 120, QColor(250, 249, 245));
    painter.setPen(QColor(40, 40, 60));
    QFont heading(QString::fromUtf16(u"DejaVu Sans"));
    heading.setPixelSize(26);
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(90, 110, QString::fromUtf16(u"PASSPORT  PASS  PASSEPORT"));
    QFont field(QString::fromUtf16(u"DejaVu Sans"));
    field.setPixelSize(17);
    painter.setFont(field);
    painter.drawRect(90, 140, 200, 250);  // the photograph
    const char16_t* const labels[] = {u"Surname / Nom", u"Given names / Prénoms", u"Nationality",
                                      u"Date of birth", u"Date of expiry"};
    int y = 160;
    for (const char16_t* label : labels) {
      painter.drawText(320, y, QString::fromUtf16(label));
      y += 52;
    }
    // The zone: ten characters an inch, its lines 4.2 mm apart, the first
    // about 17 mm above the page's lower edge.
    QFont zone(QString::fromUtf16(u"DejaVu Sans Mono"));
    zone.setPixelSize(31);
    zone.setWeight(QFont::DemiBold);
    painter.setFont(zone);
    painter.setPen(QColor(20, 20, 20));
    const double pitch = kDpi / 10.0;
    const int left = 60 + (width - 120 - static_cast<int>(44 * pitch)) / 2;
    const int base1 = height - 60 - 17 * kDpi * 10 / 254 + 40, base2 = base1 + 42 * kDpi / 254;
    for (int i = 0; i < 44; ++i) {
      painter.drawText(QPointF(left + i * pitch, base1), QString(QChar(page.Line1[i])));
      painter.drawText(QPointF(left + i * pitch, base2), QString(QChar(page.Line2[i])));
    }
  }
  // The scanner's noise: grey grain on every pixel and dark or light specks.
  std::normal_distribution<double> grain(0, 14);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      int grey = qGray(line[x]) + static_cast<int>(grain(random));
      const uint32_t speck = random() % 1000;
      if (speck == 0) grey = 40;
      if (speck == 1) grey = 255;
      grey = std::clamp(grey, 0, 255);
      line[x] = qRgb(grey, grey, grey);
    }
  }
  page.Image = image;
  return page;
}

}  // namespace mrzpages
