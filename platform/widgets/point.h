// A point in pixels, in screen or client coordinates as its user says.
#pragma once

#include <cstdint>

struct TPoint {
  int32_t X = 0, Y = 0;
};
