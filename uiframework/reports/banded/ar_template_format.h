// The AR template: the text form of a banded report, a band or a cell, as
// a list of lines. The grid stores its report this way inside form
// resources, and the report designer writes and reads it back, so every
// line below is kept exactly.
//
// A report:
//   ORIENTATION=LANDSCAPE | ORIENTATION=PORTRAIT
//   LEFTMARGIN=<n>  TOPMARGIN=<n>  RIGHTMARGIN=<n>  BOTTOMMARGIN=<n>   (rounded)
//   FONTNAME=<face>  FONTSIZE=<n>  FONTCOLOR=<n>  FONTCHARSET=<n>
//   BOLD  ITALIC  UNDERLINE  STRIKEOUT                   (each when set)
//   OBJECTLIST / "  <name>=<n>" ... / ENDOBJECTLIST      (when any)
//   one band block per band of the report's flat list (nesting is not kept)
// Read back, keys and values are upper-cased; PAPERSIZE is accepted.
//
// A band:
//   BAND / "  NAME=<name>" / "  HEIGHT=<pixels>" / its cell blocks / ENDBAND
// Keys are read in any case.
//
// A cell (each line with a four-blank indent but the first and last two):
//   "  CELL"
//   SHARED, ISRTF                                         (when set)
//   FONTNAME=<face> FONTSIZE=<n> FONTCOLOR=<n> TEXTANGLE=<n>
//   BOLD ITALIC UNDERLINE STRIKEOUT                       (when set)
//   FRAMELEFT=<w>,<c> FRAMERIGHT=.. FRAMETOP=.. FRAMEBOTTOM=..   (sides with a line)
//   FRAMECOLOR=<n>    (common colour, 536870911 when the sides differ)
//   FRAMEWIDTH=<n>    (common width, 1 when the sides differ)
//   COLOR=<n>
//   COMMAVALUE=<comma text> when the value holds a line break, else VALUE=<value>
//   HALIGN=<0 left,1 right,2 centre> VALIGN=<0 top,1 bottom,2 centre>
//   WIDTH=<pixels> WORDWRAP=<0|1> OBJECTTYPE=<text> AUTOSTRETCH=<0|1>
//   PICTUREFILENAME=<name>                                (when named)
//   LINKPICTURETOFILE FITTOCELL AUTOSIZE TILE =<0|1>      (with a picture or its name)
//   PICTURETYPE=BITMAP|ICON|METAFILE and PICTURE=<hex>    (an embedded graphic)
//   "  ENDCELL"
// Keys are compared exactly (upper case).
//
// Numbers are decimal; colours are written as signed 32-bit integers.
// Reading a number follows the run time's integer reading: blanks, a sign,
// decimal digits or hexadecimal ones after "$", "x", "X", "0x", "0X"; it
// stops at the first other character and keeps what it read (without the
// minus sign when it stopped early), and never passes the 32-bit range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ar_template {

inline constexpr char kCell[] = "CELL";
inline constexpr char kEndCell[] = "ENDCELL";
inline constexpr char kBand[] = "BAND";
inline constexpr char kEndBand[] = "ENDBAND";
inline constexpr char kObjectList[] = "OBJECTLIST";
inline constexpr char kEndObjectList[] = "ENDOBJECTLIST";
inline constexpr char kCellIndent[] = "    ";
inline constexpr char kBandIndent[] = "  ";
// The frame colour of sides in several colours.
inline constexpr int32_t kMixedFrameColor = 536870911;

// One line split at its first "=": the key without leading blanks (trailing
// ones kept), the value text after the "=" unchanged; both are views into
// the line, which must outlive them.
struct TLine {
  std::string_view Key;
  std::string_view Value;
  bool HasEquals = false;
};
TLine SplitLine(std::string_view Line);

// The text without leading blanks and control characters.
std::string_view TrimLeft(std::string_view Text);

// Reads a number from the start of Text as described above. Stop is where
// reading stopped (Text.size() when it read to the end).
int32_t ReadNumber(std::string_view Text, size_t* Stop);

// The lines as comma text: joined with ",", a line holding a blank or
// control character, a comma or a double quote in double quotes (inner
// quotes doubled); a single empty line is "\"\"".
std::string LinesToCommaText(std::string_view Value);
// Comma text back into a value: items split at commas and at blanks
// outside quotes, each followed by CR LF.
std::string CommaTextToValue(std::string_view Text);

}  // namespace ar_template
