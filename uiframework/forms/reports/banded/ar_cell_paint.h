// Drawing and measuring the cells of the banded model on a canvas: the
// cell with its background, picture, text and frame lines, the selection
// and focus marks, the height its text needs, and printing a cell page by
// page.
#pragma once

#include "platform/widgets/graphics.h"
#include "uiframework/reports/banded/ar_rep.h"

// Draws Cell into Rect. A cell covered by a merged cell above draws its top
// cell there instead; a Shared cell whose matching cell is missing is drawn
// crossed. Nothing is drawn when Rect lies left of 0.
void PaintCell(TARCell& Cell, TCanvas& Canvas, const TRect& Rect, const TRect& ClipRect,
               TSelectedCellStyle SelectedStyle, TFocusedCellStyle FocusedStyle);
// The frame lines of Cell along the sides of Rect: left, right, top, bottom.
void PaintFrames(const TARCell& Cell, TCanvas& Canvas, const TRect& Rect);
// The picture into Rect: stretched (AutoSize), tiled (Tile) or aligned.
void PaintGraphic(const TARCell& Cell, const TARPicture& Graphic, TCanvas& Canvas,
                  const TRect& Rect);
// The height the cell needs for its text (and, with AutoStretch, for the
// rest of its picture).
int32_t CellHeight(TARCell& Cell, TCanvas& Canvas);
// Draws the rest of Cell (moved up by what earlier pages printed) clipped
// to ClipRect, the free part of the page, and notes how much got printed.
// Returns the smaller of Rect's and ClipRect's bottoms.
int32_t ContinuePrint(TARCell& Cell, TCanvas& Canvas, const TRect& Rect, const TRect& ClipRect);
