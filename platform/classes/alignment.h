// The horizontal alignment of a text, shared by dataset fields and the
// schema's field specs.
#pragma once

#include <cstdint>

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
