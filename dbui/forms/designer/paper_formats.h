// The paper formats of the page-settings dialog: the fixed list used when
// no real printer is installed, by Windows paper number (256 is a size of
// the user's own), and the list of a real printer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tPaperFormat {
  std::string Text;
  int32_t Number = 0;
  // Portrait millimetres; 0 for the user's own size.
  double Width = 0;
  double Height = 0;
};

inline constexpr int32_t kPaperUserSize = 256;
inline constexpr char kPaperUserSizeText[] = "другой";

// Letter, A4, Legal, A3, B4, B5 and the user's own size last.
const std::vector<tPaperFormat>& DefaultPaperFormats();
// The index of the first format whose width and height (Landscape:
// exchanged) both lie within 3 mm of the given ones; the last index when
// none does.
int MatchPaperFormat(const std::vector<tPaperFormat>& Formats, double WidthMM, double HeightMM,
                     bool Landscape);
// A length kept in millimetres as the dialog shows it in centimetres: an
// integer when whole, else up to 4 significant digits with a comma.
std::string MMToCMText(double MM);
// The centimetres typed as millimetres; a text that is no number raises
// EConvertError.
double CMTextToMM(const std::string& Text);
