// The last step of a PDF form fill: poppler embeds the whole system font
// that it took for characters the form's own fonts lack (half a megabyte
// for a few letters), so the document is written again with each such font
// cut to the glyphs of the characters filled in. The new file is written
// through a full parse and rewrite, so every dictionary has each key once.
#pragma once

#include <set>
#include <string>

// Reads In (a PDF that poppler wrote), cuts each font that poppler added to
// the glyphs of Characters (Unicode code points), keeping every glyph's
// number, and writes Out. False when In cannot be read or Out written (then
// Out is not left behind).
bool WritePdfWithFontSubsets(const std::string& In, const std::string& Out,
                             const std::set<char32_t>& Characters);
