/*
 * Supplies the paper sizes of the dialog, recognises a page's size among them, and converts
 * lengths between stored millimetres and the centimetres shown or typed.
 */
#include "dbui/forms/designer/paper_formats.h"

#include <cmath>

#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

const std::vector<tPaperFormat>& DefaultPaperFormats() {
  static const std::vector<tPaperFormat> formats = {
      {"Letter (8,5 x 11 дюймов)", 1, 215.9, 279.4}, {"A4 (21 x 29,7 см)", 9, 210, 297},
      {"Legal (8,5 x 14 дюймов)", 5, 215.9, 355.6},  {"A3 (29,7 x 42 см)", 8, 297, 420},
      {"B4 (25 x 35,4 см)", 12, 250, 354},           {"B5 (18,2 x 25,7 см)", 13, 182, 257},
      {kPaperUserSizeText, kPaperUserSize, 0, 0},
  };
  return formats;
}

int MatchPaperFormat(const std::vector<tPaperFormat>& Formats, double WidthMM, double HeightMM,
                     bool Landscape) {
  constexpr double kTolerance = 3;
  for (size_t i = 0; i < Formats.size(); ++i) {
    const tPaperFormat& f = Formats[i];
    // The user's own size has no dimensions to compare; it is reached through the fallback below,
    // so it has to stay last in the list. An empty list gives -1.
    if (f.Number == kPaperUserSize) continue;
    const double w = Landscape ? f.Height : f.Width;
    const double h = Landscape ? f.Width : f.Height;
    if (std::fabs(w - WidthMM) <= kTolerance && std::fabs(h - HeightMM) <= kTolerance)
      return static_cast<int>(i);
  }
  return static_cast<int>(Formats.size()) - 1;
}

std::string MMToCMText(double MM) {
  const double cm = MM / 10;
  if (cm == std::floor(cm)) return std::to_string(std::lround(cm));
  // 215.9 mm becomes 21.59 and is shown as "21,59"; 297 mm is shown as "29,7".
  std::string text = Format("%.4g", cm);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

double CMTextToMM(const std::string& Text) { return StrToFloat(Text) * 10; }
