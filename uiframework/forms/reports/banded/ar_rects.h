// Rectangles of the banded grid's drawing: the visual layer's TRect (right
// and bottom excluded) as Qt's, and its emptiness.
#pragma once

#include <QRect>

#include "platform/widgets/graphics.h"

inline QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
inline bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
