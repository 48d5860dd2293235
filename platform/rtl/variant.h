// Variant: the run time's one dynamically typed value.
//
// A Variant holds one of: nothing (Empty, also called Unassigned), Null, an
// integer of a given width, a double, a currency (int64 scaled by 10000), a
// date (TDateTime), a string (code page 1251), a Boolean, an interface
// reference, or an array of bytes. The kind codes are the run time's own and
// are stored by some callers (a type code 256 is a string, 1 is Null ...), so
// they keep their values.
//
// Conversions follow the run time's rules: Empty reads as 0, "" or false;
// Null converts to nothing (VarToStr gives "" for it); a Boolean true is -1 as
// a number; a double becomes an integer by rounding half to even. A
// conversion that cannot be made raises EVariantError. Numbers are written
// and read with '.' as the decimal separator (',' is accepted on reading).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/exception.h"
#include "platform/rtl/interface.h"

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// Kind codes of a Variant.
enum TVarType : uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,  // int16
  varInteger = 0x0003,   // int32
  varDouble = 0x0005,
  varCurrency = 0x0006,  // int64 scaled by 10000
  varDate = 0x0007,      // TDateTime
  varBoolean = 0x000B,
  varUnknown = 0x000D,   // interface reference
  varShortInt = 0x0010,  // int8
  varByte = 0x0011,      // uint8
  varWord = 0x0012,      // uint16
  varLongWord = 0x0013,  // uint32
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
  varArray = 0x2000,  // flag; only varArray | varByte (an array of bytes) exists here
};

// A failed Variant conversion or operation.
class EVariantError : public Exception {
  KALO_EXCEPTION(EVariantError, Exception)
 public:
  using Exception::Exception;
};

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(bool v) : type_(varBoolean) { b_ = v; }
  Variant(signed char v) : type_(varShortInt) { i_ = v; }
  Variant(unsigned char v) : type_(varByte) { u_ = v; }
  Variant(short v) : type_(varSmallint) { i_ = v; }
  Variant(unsigned short v) : type_(varWord) { u_ = v; }
  Variant(int v) : type_(varInteger) { i_ = v; }
  Variant(unsigned v) : type_(varLongWord) { u_ = v; }
  Variant(long v) : type_(varInt64) { i_ = v; }
  Variant(long long v) : type_(varInt64) { i_ = v; }
  Variant(unsigned long v) : type_(varUInt64) { u_ = v; }
  Variant(unsigned long long v) : type_(varUInt64) { u_ = v; }
  Variant(float v) : type_(varDouble) { d_ = v; }
  Variant(double v) : type_(varDouble) { d_ = v; }
  Variant(const char* v) : type_(varString), s_(v) {}
  Variant(std::string v) : type_(varString), s_(std::move(v)) {}
  Variant(std::string_view v) : type_(varString), s_(v) {}
  Variant(ComPtr<IInterface> v) : type_(varUnknown), intf_(std::move(v)) {}
  // A char is neither a number nor a string: say which.
  Variant(char) = delete;

  static Variant MakeNull();
  static Variant FromCurrency(int64_t scaledBy10000);
  static Variant FromDate(TDateTime v);
  // An array of bytes indexed from 0.
  static Variant FromBytes(std::string_view bytes);

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  // Empty or Null.
  bool IsClear() const { return type_ == varEmpty || type_ == varNull; }
  bool IsString() const { return type_ == varString; }
  bool IsArray() const { return (type_ & varArray) != 0; }
  // Integers of every width, double, currency and date.
  bool IsNumeric() const;
  bool IsOrdinal() const;

  // Conversions (see the top of the file). Each raises EVariantError when the
  // value has no such meaning (Null, an interface, text that is no number) or
  // is out of the target's range.
  std::string ToString() const;
  int64_t ToInt64() const;
  int32_t ToInteger() const;
  double ToDouble() const;
  bool ToBoolean() const;
  // The currency's scaled value: 1.5 is 15000.
  int64_t ToCurrency() const;
  TDateTime ToDateTime() const { return ToDouble(); }
  // Empty gives nullptr.
  ComPtr<IInterface> ToInterface() const;
  // The bytes of a byte array; a string gives its bytes too.
  std::string ToBytes() const;

  // Equality of values: Empty equals only Empty and Null only Null; numbers
  // (Booleans included) compare by value whatever their width; a string
  // against a number compares as a number when it reads as one, else unequal;
  // interfaces compare by identity.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  [[noreturn]] void CastError(TVarType to) const;
  [[noreturn]] void OverflowError(TVarType to) const;
  bool IsSigned() const;

  TVarType type_ = varEmpty;
  union {
    int64_t i_ = 0;  // signed integers, currency (scaled)
    uint64_t u_;     // unsigned integers
    double d_;       // double, date
    bool b_;
  };
  std::string s_;  // string, byte array
  ComPtr<IInterface> intf_;
};

inline Variant Null() { return Variant::MakeNull(); }
inline Variant Unassigned() { return Variant(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
// The text of a value; Empty and Null give "".
std::string VarToStr(const Variant& v);
// The run time's name of a kind: "Empty", "Null", "Integer", "String" ...
std::string VarTypeAsText(TVarType type);
