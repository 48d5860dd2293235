// Order-preserving byte forms of key values: a value of a text, byte or
// integer field written so that its bytes, compared unsigned, order as the
// field's key compare orders the values (reversed for descending order).
// Rows made of such forms sort with one byte compare.
#pragma once

#include <cstdint>

#include "engine/base/compare_method.h"

// Whether values of field type `type` (`length` bytes) compared by
// `compare` have a byte form: texts, bytes and integers compared by their
// type's own key compare.
bool HasKeyBytes(int16_t type, int32_t length, const tCmpMethod& compare);
// Writes the byte form of `value` (`length` bytes) at `out`.
void PutKeyBytes(int16_t type, const char* value, int32_t length, bool ascending, char* out);
