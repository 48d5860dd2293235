// The machine-readable zone found on a scanned page and made ready for the
// OCR engine: the page's skew measured from its text lines, the zone's two
// lines (the lowest two long lines of print) cut out along that skew,
// enlarged to the size the engine reads best and kept in grey for the
// engine's own thresholding.
#pragma once

#include <vector>

#include "ocr/tesseract_ocr.h"

// The skew of the page's text lines in degrees (clockwise as the picture
// shows it), searched within plus or minus 5; 0 for a page without text.
double MeasureSkew(const TGrayPicture& Page);
// The zone's lines of Page, top down, each a picture of its own; empty when
// the page has no two long lines of print one above the other.
std::vector<TGrayPicture> CutZoneLines(const TGrayPicture& Page);
