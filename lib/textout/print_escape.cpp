/*
 * Copies text byte by byte: "A#1" comes out as "A#SPC#1".
 */
#include "lib/textout/print_escape.h"

std::string EscapePrintMarkup(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    if (c == '#')
      out += "#SPC#";
    else
      out += c;
  }
  return out;
}
