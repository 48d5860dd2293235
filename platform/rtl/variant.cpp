// Variant conversions and comparison.
#include "platform/rtl/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/rtl/date_time.h"
#include "platform/rtl/number_text.h"

namespace {

// Formats from an unsigned magnitude, because the lowest int64 has no positive counterpart to
// negate to. Whole units and the four-digit remainder are written apart and the sign goes on last:
// -20500 splits into 2 and 500 and gives "-2.05", while 20000 has no remainder and gives "2".
std::string FormatCurrency(int64_t scaled) {
  uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : scaled;
  std::string s = std::to_string(magnitude / 10000);
  unsigned frac = static_cast<unsigned>(magnitude % 10000);
  if (frac != 0) {
    char buf[8];
    // The padding to four digits keeps the leading zeros: 500 becomes ".0500", then ".05". As frac
    // is not 0 here, the trimming stops at a digit before it reaches the point.
    std::snprintf(buf, sizeof buf, ".%04u", frac);
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  return scaled < 0 ? "-" + s : s;
}

// These kinds keep their value in u_, so a caller must test the kind before it reads the union.
bool IsUnsignedType(TVarType t) {
  return t == varByte || t == varWord || t == varLongWord || t == varUInt64;
}
// These kinds keep their value in i_. Currency uses i_ too but is left out, as its number is
// scaled.
bool IsSignedType(TVarType t) {
  return t == varShortInt || t == varSmallint || t == varInteger || t == varInt64;
}

}  // namespace

Variant Variant::MakeNull() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::FromCurrency(int64_t scaledBy10000) {
  Variant v;
  v.type_ = varCurrency;
  v.i_ = scaledBy10000;
  return v;
}

Variant Variant::FromDate(TDateTime value) {
  Variant v;
  v.type_ = varDate;
  v.d_ = value;
  return v;
}

// The bytes share s_ with strings; only the array flag in the kind tells the two apart.
Variant Variant::FromBytes(std::string_view bytes) {
  Variant v;
  v.type_ = static_cast<TVarType>(varArray | varByte);
  v.s_ = std::string(bytes);
  return v;
}

bool Variant::IsOrdinal() const {
  return IsSignedType(type_) || IsUnsignedType(type_) || type_ == varBoolean;
}

// A Boolean is ordinal but not numeric, though it converts to a number.
bool Variant::IsNumeric() const {
  return IsSignedType(type_) || IsUnsignedType(type_) || type_ == varDouble ||
         type_ == varCurrency || type_ == varDate;
}

// Boolean counts as signed because its true is -1.
bool Variant::IsSigned() const { return IsSignedType(type_) || type_ == varBoolean; }

// Does not return, which is why the default branches of the conversions can end with this call and
// no value.
void Variant::CastError(TVarType to) const {
  throw EVariantError("Невозможно преобразовать вариант типа (" + VarTypeAsText(type_) +
                      ") в тип (" + VarTypeAsText(to) + ")");
}

void Variant::OverflowError(TVarType to) const {
  throw EVariantError("Переполнение при преобразовании варианта типа (" + VarTypeAsText(type_) +
                      ") в тип (" + VarTypeAsText(to) + ")");
}

// Null, interfaces and byte arrays reach the default branch and raise; VarToStr tests for Null
// before it calls this.
std::string Variant::ToString() const {
  if (IsSignedType(type_)) return std::to_string(i_);
  if (IsUnsignedType(type_)) return std::to_string(u_);
  switch (type_) {
    case varEmpty:
      return std::string();
    case varString:
      return s_;
    case varBoolean:
      return b_ ? "True" : "False";
    case varDouble:
      return FloatToStr(d_);
    case varCurrency:
      return FormatCurrency(i_);
    case varDate:
      return DateTimeToStr(d_);
    default:
      CastError(varString);
  }
}

// Integers return directly, without passing through a double. The other kinds leave a double in d
// for the shared rounding and range check at the end.
int64_t Variant::ToInt64() const {
  if (IsSignedType(type_)) return i_;
  if (IsUnsignedType(type_)) {
    if (u_ > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) OverflowError(varInt64);
    return static_cast<int64_t>(u_);
  }
  double d = 0;
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return b_ ? -1 : 0;
    case varCurrency:
      d = static_cast<double>(i_) / 10000.0;
      break;
    case varDouble:
    case varDate:
      d = d_;
      break;
    case varString: {
      int64_t n;
      // The integer reading comes first so that long whole numbers keep all their digits, which a
      // double cannot hold above 2^53. Text such as "2.5" falls through to the float reading and
      // rounds to 2.
      if (TryStrToInt64(s_, n)) return n;
      if (!TryStrToFloat(s_, d)) CastError(varInt64);
      break;
    }
    default:
      CastError(varInt64);
  }
  d = std::nearbyint(d);  // half to even under the default rounding mode
  // The upper bound is 2^63 itself and is excluded, since the largest int64 has no exact double.
  // The test is written as a negation so that NaN, which fails every comparison, raises as well.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) OverflowError(varInt64);
  return static_cast<int64_t>(d);
}

// Rounds by way of ToInt64, so 2.5 gives 2 here too. A value beyond even int64 raises there, and
// the error then names Int64 as the target.
int32_t Variant::ToInteger() const {
  int64_t v = ToInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    OverflowError(varInteger);
  return static_cast<int32_t>(v);
}

double Variant::ToDouble() const {
  if (IsSignedType(type_)) return static_cast<double>(i_);
  if (IsUnsignedType(type_)) return static_cast<double>(u_);
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return b_ ? -1 : 0;
    case varCurrency:
      return static_cast<double>(i_) / 10000.0;
    case varDouble:
    case varDate:
      return d_;
    case varString: {
      double d;
      if (!TryStrToFloat(s_, d)) CastError(varDouble);
      return d;
    }
    default:
      CastError(varDouble);
  }
}

// Text is tried as a word first, trimmed and with ASCII letters raised to capitals, then as a
// number: " true " and "2" give true, "0" gives false, and other text raises.
bool Variant::ToBoolean() const {
  if (IsSignedType(type_) || type_ == varCurrency) return i_ != 0;
  if (IsUnsignedType(type_)) return u_ != 0;
  switch (type_) {
    case varEmpty:
      return false;
    case varBoolean:
      return b_;
    case varDouble:
    case varDate:
      return d_ != 0;
    case varString: {
      std::string s = TrimmedText(s_);
      for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      if (s == "TRUE") return true;
      if (s == "FALSE") return false;
      double d;
      if (!TryStrToFloat(s_, d)) CastError(varBoolean);
      return d != 0;
    }
    default:
      CastError(varBoolean);
  }
}

// A currency returns its scaled integer untouched; the rest go through a double, so Empty gives 0
// and "1.5" gives 15000.
int64_t Variant::ToCurrency() const {
  if (type_ == varCurrency) return i_;
  double d = ToDouble() * 10000.0;
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) OverflowError(varCurrency);
  return static_cast<int64_t>(std::nearbyint(d));
}

ComPtr<IInterface> Variant::ToInterface() const {
  if (type_ == varUnknown) return intf_;
  if (type_ == varEmpty) return nullptr;
  CastError(varUnknown);
}

std::string Variant::ToBytes() const {
  if (IsArray() || type_ == varString) return s_;
  CastError(static_cast<TVarType>(varArray | varByte));
}

// The order of the tests matters: kinds without a numeric value are settled first, then text, then
// exact integer comparison, and only what remains is compared as doubles.
bool operator==(const Variant& a, const Variant& b) {
  auto clearOrOther = [](TVarType t) {
    return t == varEmpty || t == varNull || t == varUnknown || (t & varArray) != 0;
  };
  if (clearOrOther(a.type_) || clearOrOther(b.type_)) {
    if (a.type_ != b.type_) return false;
    if (a.type_ == varUnknown) return a.intf_.get() == b.intf_.get();
    return a.s_ == b.s_;  // Empty, Null, or two byte arrays
  }
  // Two strings compare byte by byte: "1" and "1.0" differ, although each equals the number 1.
  if (a.type_ == varString && b.type_ == varString) return a.s_ == b.s_;
  if (a.type_ == varString || b.type_ == varString) {
    const Variant& text = a.type_ == varString ? a : b;
    const Variant& number = a.type_ == varString ? b : a;
    double d;
    return TryStrToFloat(text.s_, d) && d == number.ToDouble();
  }
  if (a.IsOrdinal() && b.IsOrdinal()) {
    // A Boolean sets only b_, so its number is made here instead of being read from i_.
    int64_t sa = a.type_ == varBoolean ? (a.b_ ? -1 : 0) : a.i_;
    int64_t sb = b.type_ == varBoolean ? (b.b_ ? -1 : 0) : b.i_;
    if (a.IsSigned() && b.IsSigned()) return sa == sb;
    if (!a.IsSigned() && !b.IsSigned()) return a.u_ == b.u_;
    // With mixed signs the signed side must be 0 or more before the cast. Otherwise -1 would wrap
    // to the largest uint64 and equal it.
    return a.IsSigned() ? sa >= 0 && static_cast<uint64_t>(sa) == b.u_
                        : sb >= 0 && static_cast<uint64_t>(sb) == a.u_;
  }
  // Scaled integers compare exactly, where large amounts turned into doubles could fall together.
  if (a.type_ == varCurrency && b.type_ == varCurrency) return a.i_ == b.i_;
  return a.ToDouble() == b.ToDouble();
}

std::string VarToStr(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

std::string VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty:
      return "Empty";
    case varNull:
      return "Null";
    case varSmallint:
      return "Smallint";
    case varInteger:
      return "Integer";
    case varDouble:
      return "Double";
    case varCurrency:
      return "Currency";
    case varDate:
      return "Date";
    case varBoolean:
      return "Boolean";
    case varUnknown:
      return "Unknown";
    case varShortInt:
      return "ShortInt";
    case varByte:
      return "Byte";
    case varWord:
      return "Word";
    case varLongWord:
      return "LongWord";
    case varInt64:
      return "Int64";
    case varUInt64:
      return "UInt64";
    case varString:
      return "String";
    default:
      // Takes off the array flag and names the element kind by a second call: a byte array gives
      // "Array Byte".
      if (type & varArray) return "Array " + VarTypeAsText(static_cast<TVarType>(type & ~varArray));
      return "Unknown type " + std::to_string(static_cast<unsigned>(type));
  }
}
