// Field values between their stored ("native") bytes and text, driven by the
// field's data-type spec. The type is the item spec's type id
// with its high bit cleared.
//
// Stored forms: text types as up to Size bytes (a zero byte after a shorter
// text), Str as a length-prefixed string; Boolean and Char one byte; Date
// 16-bit day number, Time 32-bit seconds, Period 16 bits; ShortInt and Byte
// 8 bits, Integer and Word 16, LongInt 32, LargeInt and Comp 64; Single,
// Double, Extended (10 bytes) and Real (6 bytes) floats; Bcd and FMTBcd the
// 34-byte record of bcd.h; WordFlag, Set and Binary Size raw bytes (text:
// two hexadecimal digits per byte); Code and RecordId by their own layouts.
// Multi-byte numbers are little-endian.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"

class IDataTypeSpec;

class ENativeStrConversion_UnsupportedType : public ESException {
  KALO_EXCEPTION(ENativeStrConversion_UnsupportedType, ESException)
 public:
  using ESException::ESException;
};

// Writes the value of `text` into `dest` (the field's stored size; one more
// byte for Str). An empty text gives 0 for dates, times, Booleans and
// numbers and "0" for BCD. Malformed and out-of-range values raise
// EConvertError; a hexadecimal or code text that cannot be decoded breaks a
// contract; a record-identifier text that does not parse gives a zeroed
// identifier.
void StrToNative(const std::string& text, IDataTypeSpec* spec, void* dest);
// The text of the stored value at `src`. Dates and times read back by
// StrToNative; the null date gives an empty text.
std::string NativeToStr(IDataTypeSpec* spec, const void* src);
