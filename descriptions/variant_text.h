// Variants held as text ("5|Integer": the value, a separator and the kind's
// name) and raw bytes as hexadecimal text.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/variant.h"

class EVariantConvertError : public ESException {
  KALO_EXCEPTION(EVariantConvertError, ESException)
 public:
  using ESException::ESException;
};
class EStringToVariantError : public EVariantConvertError {
  KALO_EXCEPTION(EStringToVariantError, EVariantConvertError)
 public:
  using EVariantConvertError::EVariantConvertError;
};

// The name of a kind code ("Integer" for 3); empty for codes without a name,
// such as an array of a kind.
std::string VariantTypeToString(int code);
// The code of a name, compared with letter case; 1 (Null) for an unknown name.
int StringToVariantType(const std::string& name);

std::string VariantValueToString(const Variant& value);
// Value text + separator + kind name.
std::string VariantToString(const Variant& value, const std::string& separator);
// The text must split into exactly two parts at the separator (contract).
Variant StringToVariant(const std::string& text, const std::string& separator);
// The text converted to the kind: 0 Unassigned, 1 Null, 256 the string,
// integers (a value outside the kind's range raises), 4 and 5 real numbers
// (this Variant keeps a single as a double), 6 currency, 7 a date (a real
// number or the date text that Variant writes), 11 Boolean. Other kinds
// raise EStringToVariantError.
Variant StringToVariantValue(const std::string& text, int code);

// Two upper-case hexadecimal digits per byte.
std::string RawToHex(const std::string& bytes);
// The text's length must be even (contract); raises EConvertError for a pair
// that is not a hexadecimal byte.
std::string HexToRaw(const std::string& text);
