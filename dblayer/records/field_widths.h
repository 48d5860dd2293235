// Text widths of fields that the record descriptions keep in one byte.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"

// The text width of a code field: Size x (Characteristic + 1) - 1 (the
// levels and the separators between them). A width that one byte cannot hold
// raises a logged EError naming the field: buffers are sized from it, so it
// is never cut.
uint8_t CodeTextWidth(const FieldInfoType& info, const std::string& fieldName);
