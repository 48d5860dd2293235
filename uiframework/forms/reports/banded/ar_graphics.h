// Pictures of banded cells through Qt: the decoder that checks and measures
// a cell picture's bytes (installed into the model at the library's start)
// and the pixels a cell draws.
#pragma once

#include <QImage>

#include "uiframework/reports/banded/ar_picture.h"

// Sets (true) or clears (false) the model's graphic decoder, and takes the
// screen's pixels per inch for the grid's units.
void InstallBandedGridDrawing(bool Install);

// The pixels of Picture; a null image for an empty picture. Raises
// EInvalidGraphic for bytes that are no picture of the picture's kind
// (metafiles are not drawn here and raise as well).
QImage ARGraphicImage(const TARPicture& Picture);
