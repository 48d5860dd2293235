// Stored layouts fitted to the texts they show and to the window they fill.
// A layout was drawn for a narrower font than the one the program shows it
// in, so captions and button texts may not fit the places drawn for them;
// the whole layout is widened in proportion instead (no control moves over
// another), as far as the screen allows. A layout that fills a window keeps
// its stored size as its least size and widens with the window beyond it,
// places and widths in proportion. UI thread only.
#pragma once

#include <cstdint>

#include "platform/widgets/controls.h"

// How much wider than now the controls under Root must be for every caption,
// label and button text among them to fit its room (1 when all fit).
double TextFitFactor(TWinControl* Root);

// Places and widths of the controls under Control scaled horizontally by
// M / D: unaligned controls move and widen, those aligned left or right
// widen, the others take their width from their alignment. Groups, panels,
// pages and stored frames are entered; controls that arrange themselves
// (input boxes, lists, grids, controls anchored on the right) only change
// their own width.
void StretchHorizontally(TWinControl* Control, int32_t M, int32_t D);

// Widens Control and what stands in it (StretchHorizontally) until its
// texts fit, never beyond MaxWidth; whether it widened.
bool FitToTexts(TWinControl* Control, int32_t MaxWidth);

// Fits Contents, a layout about to fill a window: widened until its texts
// fit (never wider than MaxWidth), its size kept as the least its real size
// may come to (StoredLeastSize), and the last field of a row widened with
// its container from then on.
void FitLayoutContents(TWinControl* Contents, int32_t MaxWidth);

// The size a fitted layout keeps at least, in the font it shows now
// (nothing, 0 × 0, for another control).
TSize StoredLeastSize(TControl* Control);
