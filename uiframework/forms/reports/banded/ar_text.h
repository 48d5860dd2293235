// The layout and drawing of a banded cell's text on a canvas: lines split
// at line breaks, word wrap that never breaks a word, the text's height in
// a column, drawing inside a rectangle with both alignments, at any
// multiple of 90 degrees, and rich-text values through the renderer in use
// (ar_rtf.h).
#pragma once

#include <string>

#include "platform/classes/lists.h"
#include "platform/widgets/graphics.h"
#include "uiframework/reports/banded/ar_rep_common.h"

// Rewraps Lines in place so that no line is wider than Width on Canvas:
// a wider line is cut into tokens (each single space, each run of other
// characters) and rebuilt greedily; a token wider than Width stands alone,
// and a space that did not fit begins the next line.
void WrapString(TStrings& Lines, TCanvas& Canvas, int32_t Width);

// The height in pixels Text needs in a column Width pixels wide: lines (wrapped
// when WordWrap) times the font's height plus one; 0 for an empty text. A
// rich-text value is measured from character Start. The alignments are not
// used.
int32_t TextHeight(TCanvas& Canvas, const std::string& Text, int32_t Width, THAlign HAlign,
                   TVAlign VAlign, bool WordWrap, bool IsRTF, int32_t Start);

// Draws a cell's text inside Rect (moved in by one pixel at the left and
// top), each line clipped to it; a non-zero Angle goes to DrawAngleText,
// a rich-text value to the renderer (angle ignored).
void DrawRectText(TCanvas& Canvas, const std::string& Text, TRect Rect, const TRect& ClipRect,
                  THAlign HAlign, TVAlign VAlign, bool WordWrap, bool IsRTF, int32_t Angle);

// Draws Text rotated counter-clockwise by Angle degrees (multiples of 90
// place the lines as a block; other angles draw every line from the
// aligned corner).
void DrawAngleText(TCanvas& Canvas, TRect Rect, const std::string& Text, THAlign HAlign,
                   TVAlign VAlign, bool WordWrap, int32_t Angle);

// One line in the canvas font and colour with its top left at X, Y, no
// background; and the font's line height. Both keep the font's measures
// from one call to the next while the font stays.
void DrawTextAt(TCanvas& Canvas, int32_t X, int32_t Y, const std::string& Text);
int32_t LineHeight(TCanvas& Canvas);

// As DrawRectText at angle 0 and the top, but a rich-text value is printed
// from NextChar as far as ClipRect holds, and NextChar moves past it.
void PrintRectText(TCanvas& Canvas, const std::string& Text, TRect Rect, const TRect& ClipRect,
                   THAlign HAlign, bool WordWrap, bool IsRTF, int32_t& NextChar);
