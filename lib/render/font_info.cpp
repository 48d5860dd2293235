/*
 * Turns a font's style flags, size and resolution into the dot measures and weight that renderers
 * place text with.
 */
#include "lib/render/font_info.h"

#include <algorithm>

std::string tFontInfo::EffectiveName() const {
  return FontName.empty() ? std::string(kDefaultPrintFont) : FontName;
}

double tFontInfo::GetFontSizeX() const {
  if (Has(styScalable)) return 0;
  double cpi = 10;
  if (Has(styCondensed))
    cpi = Has(styElite) ? 20 : 17;
  else if (Has(styElite))
    cpi = 12;
  // At ResX 600, plain 10 cpi gives 60 dots; condensed elite, 20 cpi, gives 30.
  double size = ResX / cpi;
  return Has(styDblWidth) ? size * 2 : size;
}

double tFontInfo::GetFontSizeY() const {
  double size = Has(styScalable) ? PointSize * static_cast<double>(ResY) / 72 : ResY * 0.125;
  if (Has(styDblHeight)) size *= 2;
  if (ScaleSubSuper && (Has(styDnLine) || Has(styUpLine))) size *= 0.625;
  return size;
}

double tFontInfo::GetCharSizeX() const {
  if (Has(styScalable)) return GetFontSizeX();
  // The floor, about 0.35, keeps a negative CharSpacing from stopping or reversing the step.
  return std::max(GetFontSizeX() + CharSpacing, 25.4 / 72);
}

int32_t tFontInfo::GetWeight() const {
  if (Has(styBold)) return 700;
  if (Has(styEmph)) return 600;
  return 400;
}
