// The console window's settings file (console_form_param.h).
#include "lib/console/console_form_param.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "core/sys/ini_sections.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

// Reads and writes the window settings through one table, kNumbers, which ties each numeric key to
// its member and range, so a new number needs one row there plus its default. The font name is
// text and is handled apart.
constexpr char kSection[] = "System";

// Both bounds are inclusive.
struct Field {
  const char* key;
  int tConsoleFormParam::*number;
  int low, high;
};
constexpr Field kNumbers[] = {
    {"ScreenWidth", &tConsoleFormParam::ScreenWidth, 1, 1000},
    {"ScreenHeight", &tConsoleFormParam::ScreenHeight, 1, 1000},
    {"FontWidth", &tConsoleFormParam::FontWidth, 3, 36},
    {"FontHeight", &tConsoleFormParam::FontHeight, 3, 36},
    {"ScreenLeft", &tConsoleFormParam::ScreenLeft, -32768, 32767},
    {"ScreenTop", &tConsoleFormParam::ScreenTop, -32768, 32767},
    {"FontWeight", &tConsoleFormParam::FontWeight, 1, 1000},
};
constexpr char kFontName[] = "FontName";

}  // namespace

void SetSafeFormParam(tConsoleFormParam& Param) {
  Param.ScreenWidth = 80;
  Param.ScreenHeight = 25;
  Param.FontWidth = 10;
  Param.FontHeight = 18;
  Param.ScreenLeft = 20;
  Param.ScreenTop = 20;
  Param.FontName = "Courier New";
  Param.FontWeight = 400;
}

tConsoleFormParam ReadFormParam(const std::string& IniFile) {
  tConsoleFormParam param;
  // Defaults go in first, so a rejected or absent value needs no handling of its own.
  SetSafeFormParam(param);
  for (const auto& [key, value] : ReadIniSection(IniFile, kSection)) {
    if (SameText(key, kFontName)) {
      if (!value.empty()) param.FontName = value;
      continue;
    }
    for (const Field& f : kNumbers) {
      int64_t n = 0;
      // FontWidth=40 lies outside 3 to 36 and leaves the width at 10. If a key comes twice, the
      // later valid value wins. Testing the range before the cast ensures that the 64-bit number
      // fits an int.
      if (SameText(key, f.key) && TryStrToInt64(value, n) && n >= f.low && n <= f.high) {
        param.*f.number = static_cast<int>(n);
      }
    }
  }
  return param;
}

int WriteFormParam(const std::string& IniFile, const tConsoleFormParam& Param) {
  TIniPairs ours;
  for (const Field& f : kNumbers) ours.emplace_back(f.key, std::to_string(Param.*f.number));
  ours.emplace_back(kFontName, Param.FontName);
  return WriteIniSection(IniFile, kSection, ours);
}
