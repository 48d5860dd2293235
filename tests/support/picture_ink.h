// Render tests check placement by ink, not by pixels: a region is inked
// when some pixel in it differs from its top-left one.
#pragma once

#include <QImage>
#include <QRect>

inline bool Inked(const QImage& image, const QRect& area) {
  const QRgb first = image.pixel(area.topLeft());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != first) return true;
  return false;
}
