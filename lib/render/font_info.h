// The print font of the renderers: a line printer's font described by its
// pitch (characters per inch), line height and print styles, or a scalable
// font by its point size, measured in the dots of the device it prints on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/object.h"
#include "platform/widgets/graphics.h"

enum TPFontStyle : uint8_t {
  styElite,      // 12 characters per inch
  styCondensed,  // 17 per inch (20 with elite)
  styBold,
  styDblHeight,
  styDblWidth,
  styUnderLine,
  styDnLine,  // subscript
  styUpLine,  // superscript
  styItalic,
  styEmph,      // emphasised (half bold)
  styScalable,  // PointSize gives the height; the width is the font's own
};
// A set of TPFontStyle, bit n for style n.
using TPFontStyles = uint16_t;
inline constexpr TPFontStyles StyleBit(TPFontStyle Style) {
  return static_cast<TPFontStyles>(1u << Style);
}

// The name of the fixed-pitch font with Cyrillic and pseudo-graphic glyphs
// that stands for a line printer's own font (an empty FontName).
inline constexpr char kDefaultPrintFont[] = "DejaVu Sans Mono";

// The system colour of window text (drawn black).
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);

class tFontInfo : public TObject {
  KALO_CLASS(tFontInfo, TObject)
 public:
  TColor Color = clWindowText;
  int32_t ResX = 0;  // device dots per inch, set from the renderer
  int32_t ResY = 0;
  TPFontStyles Styles = 0;
  int32_t PointSize = 0;      // for scalable fonts
  double CharSpacing = 0;     // device dots added to every character
  int32_t Orientation = 0;    // escapement, tenths of a degree
  std::string FontName;       // empty: kDefaultPrintFont
  bool ScaleSubSuper = true;  // sub- and superscripts print smaller

  bool Has(TPFontStyle Style) const { return (Styles & StyleBit(Style)) != 0; }
  void Include(TPFontStyle Style) { Styles |= StyleBit(Style); }
  void Exclude(TPFontStyle Style) { Styles &= static_cast<TPFontStyles>(~StyleBit(Style)); }
  // FontName, or the default print font.
  std::string EffectiveName() const;

  // Character width in dots: 0 for a scalable font; else ResX / pitch, doubled
  // with styDblWidth.
  double GetFontSizeX() const;
  // Character height in dots: PointSize x ResY / 72 when scalable, else
  // ResY / 8; doubled with styDblHeight; x 0.625 for sub- and superscripts
  // when ScaleSubSuper.
  double GetFontSizeY() const;
  // The advance of one character: 0 for a scalable font; else the width plus
  // CharSpacing, at least 25.4 / 72.
  double GetCharSizeX() const;
  // 700 bold, 600 emphasised, else 400.
  int32_t GetWeight() const;
};
