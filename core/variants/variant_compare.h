// Equality of field values as the database sees it, and the bytes of a
// byte-array value.
#pragma once

#include "platform/rtl/variant.h"

// Neither an array: Empty and Null count as the same, then the values are
// compared. One a byte array: against Empty or Null it is equal exactly when
// all its bytes are 0; two arrays are equal when their bytes are.
bool dbIsVariantsEqual(const Variant& a, const Variant& b);
// True when every byte of the byte array `v` is 0.
bool IsVarArrayOfZero(const Variant& v);
// The bytes of the byte array `v` (a string gives its bytes); Empty and Null
// give none. Any other value raises EVariantError.
std::string GetVarArrayValue(const Variant& v);
