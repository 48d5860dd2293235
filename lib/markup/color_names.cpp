/*
 * Resolves a colour name by scanning a fixed table in order.
 */
#include "lib/markup/color_names.h"

#include <iterator>

#include "lib/render/font_info.h"
#include "platform/rtl/text_compare.h"

namespace {

struct NamedColor {
  const char* name;
  TColor color;
};

// The high bit marks a system colour index, not a literal value: System(5) is 0x80000005.
constexpr TColor System(int index) { return static_cast<TColor>(0x80000000u | index); }

// Literal values keep red in the lowest byte and blue in the third, so clRed is 0x0000FF and
// clBlue is 0xFF0000.
constexpr NamedColor kColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clWindow", System(5)},
    {"clWindowText", clWindowText},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
};

}  // namespace

bool ColorFromName(const std::string& Name, TColor& Color) {
  for (const NamedColor& c : kColors) {
    if (CompareText(Name, c.name) == 0) {
      Color = c.color;
      return true;
    }
  }
  // Color is left as it was, so a caller must test the result before using it.
  return false;
}
