// The stored form of a value of the data layer (a limit's value, a record
// field's value or range bound) as the Variant that factory components
// publish, and back. The value bytes are those of the data layer: texts in
// the OEM code page (866), numbers little-endian, reals as the 6-byte Real48,
// extended as the 10-byte 80-bit float, BCD as the 34-byte record
// (platform/rtl/bcd.h). In the Variant texts are 1251, codes dotted text,
// binary data and record identifiers Base64, BCD its decimal text.
//
// Both directions never touch a byte outside the `size` bytes they are given,
// whatever the value claims (a text without its zero byte, a short-string
// length past the buffer).
#pragma once

#include <cstdint>

#include "descriptions/db_const.h"
#include "platform/rtl/variant.h"

inline constexpr char _SNotACode[] = "\"%s\" не является кодом.";

// The value of `size` bytes at `value` of the type `type & $7F` as a
// Variant; Unassigned for the types without a stored value (indNone,
// indWordFlag, indSet, indPeriod and codes from 27 on).
Variant ValueAsVariant(uint8_t type, const void* value, uint32_t size);

// Writes `data` into the `size` bytes at `value` as type `type` (the whole
// byte: a marked type writes nothing). Bytes past what the type writes are
// left as they are. A code text that does not parse raises EConvertError
// _SNotACode. A Variant that does not convert to the type's kind
// raises EVariantError; a text that the OEM code page cannot hold raises
// EConvertError; a BCD text that is no number raises EConvertError.
void VariantToValue(const Variant& data, uint8_t type, void* value, uint32_t size);
