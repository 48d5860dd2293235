// Writes a picture as the Windows metafile laid out in wmf_format.h.
#pragma once

#include <QImage>
#include <string>

// The metafile of Image at its own size. Raises EError when a side exceeds
// the 16-bit fields of the format.
std::string ImageToMetafile(const QImage& Image);
