/*
 * Converts, compares and calculates raw field values whose layout is given by a type code. Numbers
 * are read through Long as int64 or through Ext as long double, and NumericConvert writes them
 * back in the target's format, reporting whether the value survived unchanged. Ordering works
 * through a function chosen by type, from which CompareStructs derives a three-way result.
 * TArifmCalc joins the parts: it reads both operands, computes, and passes the result to
 * NumericConvert. The range tests on types depend on the order of the DataType codes.
 */
#include "dblayer/requests/arifm_op.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "descriptions/bcd.h"
#include "platform/rtl/coding.h"

using BcdUtils::TBcd;
using BcdUtils::BcdToExtended;

namespace ArifmOp {

namespace {

const char* P(const void* p) { return static_cast<const char*>(p); }

bool IsIntegerType(DataType t) { return (t >= indShortInt && t <= indLongInt) || t == indLargeInt; }
// Comp lies inside this range although it holds a 64-bit integer, so arithmetic on it goes through
// long double.
bool IsFloatType(DataType t) {
  return (t >= indSingle && t <= indExtended) || t == indBcd || t == indFMTBcd;
}
bool IsTextType(DataType t) { return t == indASCII || t == indMemo || t == indStr; }

// The clamp range of an integer target: values below `low` become
// `lowClamp`, values above `high` become `highClamp`.
struct Clamp {
  long double low, high;
  int64_t lowClamp, highClamp;
};

// The clamp values are not always the limits themselves. For ShortInt -128 is stored as is, but
// -129 becomes -127; for Byte 255 is stored as is, but 256 becomes 254.
Clamp ClampOf(DataType t) {
  switch (t) {
    case indShortInt:
      return {-128, 127, -127, 127};
    case indByte:
      return {0, 255, 0, 254};
    case indInteger:
      return {-32768, 32767, -32767, 32767};
    case indWord:
      return {0, 65535, 0, 65534};
    case indLongInt:
      return {-2147483648.0L, 2147483647, -2147483647, 2147483647};
    default:
      return {-9223372036854775808.0L, 9223372036854775807.0L, INT64_MIN, INT64_MAX};
  }
}

// Keeps the low LenArray[t] bytes of the little-endian form, which is the correct two's complement
// for any value already in range: -2 as a two-byte integer gives FE FF.
void StoreInteger(void* target, DataType t, int64_t v) {
  char bytes[8];
  EncodeFixed64(bytes, static_cast<uint64_t>(v));
  std::memcpy(target, bytes, LenArray[t]);
}

// Zero-terminated texts, byte by byte as unsigned bytes, a prefix before the
// longer text; positions run over the whole field (memo texts are long).
bool LessZText(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return x[i] < y[i];
    if (x[i] == 0) return false;
  }
  return false;
}

bool LessUByte(const void* a, const void* b, size_t) {
  return *static_cast<const uint8_t*>(a) < *static_cast<const uint8_t*>(b);
}
bool LessSByte(const void* a, const void* b, size_t) {
  return *static_cast<const int8_t*>(a) < *static_cast<const int8_t*>(b);
}
bool LessU16(const void* a, const void* b, size_t) { return DecodeFixed16(P(a)) < DecodeFixed16(P(b)); }
bool LessS16(const void* a, const void* b, size_t) {
  return static_cast<int16_t>(DecodeFixed16(P(a))) < static_cast<int16_t>(DecodeFixed16(P(b)));
}
bool LessS32(const void* a, const void* b, size_t) {
  return static_cast<int32_t>(DecodeFixed32(P(a))) < static_cast<int32_t>(DecodeFixed32(P(b)));
}
bool LessS64(const void* a, const void* b, size_t) {
  return static_cast<int64_t>(DecodeFixed64(P(a))) < static_cast<int64_t>(DecodeFixed64(P(b)));
}
bool LessSingle(const void* a, const void* b, size_t) { return Ext(a, indSingle) < Ext(b, indSingle); }
bool LessDouble(const void* a, const void* b, size_t) { return DecodeDouble(P(a)) < DecodeDouble(P(b)); }
bool LessReal(const void* a, const void* b, size_t) { return Ext(a, indReal) < Ext(b, indReal); }
bool LessExtended(const void* a, const void* b, size_t) {
  return Ext(a, indExtended) < Ext(b, indExtended);
}
bool LessComp(const void* a, const void* b, size_t) { return Ext(a, indComp) < Ext(b, indComp); }
// Short-string order: the common characters, then the shorter first. A
// length byte beyond the field counts only what the field holds.
bool LessShortStr(const void* a, const void* b, size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  // One byte of the field is the length itself. In a 4-byte field a length byte of 10 therefore
  // counts as 3 characters.
  size_t room = size > 0 ? size - 1 : 0;
  size_t lx = std::min<size_t>(x[0], room), ly = std::min<size_t>(y[0], room);
  int c = std::memcmp(x + 1, y + 1, std::min(lx, ly));
  return c != 0 ? c < 0 : lx < ly;
}
// Raw bytes over the field's own size, as unsigned bytes.
bool LessBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) < 0; }
// Types without an order: every pair is equal, so a sort given it is sound.
bool LessNever(const void*, const void*, size_t) { return false; }

}  // namespace

// Picks a type for the result of an operation. Working on the larger and the smaller type code
// makes the operand order irrelevant.
DataType FindResultType(Operation op, uint8_t first, uint8_t second) {
  DataType a = BaseType(first), b = BaseType(second);
  DataType max = std::max(a, b), min = std::min(a, b);
  if (op != opMul) {
    switch (max) {
      case indShortInt:
        return indShortInt;
      case indByte:
      // Byte widens to Integer because a difference can be negative: 3 - 5 = -2. ShortInt stays
      // ShortInt above, so 100 + 100 = 200 would be clamped to 127 when stored.
      case indInteger:
        return indInteger;
      case indWord:
      case indLongInt:
        return indLongInt;
      case indSingle:
        return indSingle;
      case indReal:
        return indReal;
      case indComp:
      case indDouble:
        return indDouble;
      case indExtended:
        return indExtended;
      case indLargeInt:
        return indLargeInt;
      case indBcd:
      case indFMTBcd:
        return indFMTBcd;
      default:
        return indNone;
    }
  }
  switch (max) {
    case indByte:
      // Two Bytes give at most 255 * 255 = 65025, which fits a Word. With a signed partner the
      // product can reach -128 * 255 = -32640, which needs Integer.
      return min == indByte ? indWord : indInteger;
    case indShortInt:
      return indInteger;
    case indInteger:
    case indWord:
      return indLongInt;
    case indLongInt:
      // Two LongInts reach at most 2^62 in magnitude, within Comp's 64 bits. With a partner of up
      // to 16 bits the product stays below 2^53, so Double holds it exactly.
      return min == indLongInt ? indComp : indDouble;
    case indSingle:
      // Single has 24 significant bits: times a 16-bit integer that is 40, times another Single
      // 48, both within Double's 53. A LongInt would need up to 55, hence Extended.
      return (min >= indShortInt && min <= indWord) || min == indSingle ? indDouble : indExtended;
    case indReal:
      return min == indShortInt || min == indByte ? indDouble : indExtended;
    default:
      return indExtended;
  }
}

// Reads any numeric field as long double; types without a numeric reading give 0.
long double Ext(const void* value, uint8_t type) {
  DataType t = BaseType(type);
  if (IsIntegerType(t)) return static_cast<long double>(Long(value, t));
  switch (t) {
    case indSingle: {
      uint32_t bits = DecodeFixed32(P(value));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case indReal:
      return DecodeReal48(P(value));
    case indComp:
      return static_cast<long double>(static_cast<int64_t>(DecodeFixed64(P(value))));
    case indDouble:
      return DecodeDouble(P(value));
    case indExtended:
      return DecodeLongDouble80(P(value));
    case indBcd:
    case indFMTBcd: {
      TBcd bcd;
      // Copied out first, since a field inside a record need not be aligned for TBcd.
      std::memcpy(&bcd, value, sizeof bcd);
      try {
        return BcdToExtended(bcd);
      } catch (const Exception&) {
        return std::numeric_limits<long double>::quiet_NaN();  // a damaged record fits nowhere
      }
    }
    default:
      return 0;
  }
}

// Reads integer fields with sign or zero extension as the type requires: the bytes FF FF give -1
// for Integer and 65535 for Word. Other types, floating ones and Comp included, give 0, so callers
// must check the type beforehand.
int64_t Long(const void* value, uint8_t type) {
  switch (BaseType(type)) {
    case indShortInt:
      return *static_cast<const int8_t*>(value);
    case indByte:
      return *static_cast<const uint8_t*>(value);
    case indInteger:
      return static_cast<int16_t>(DecodeFixed16(P(value)));
    case indWord:
      return DecodeFixed16(P(value));
    case indLongInt:
      return static_cast<int32_t>(DecodeFixed32(P(value)));
    case indLargeInt:
      return static_cast<int64_t>(DecodeFixed64(P(value)));
    default:
      return 0;
  }
}

// Answers true when the stored value equals the source exactly. A false result does not mean the
// target is untouched: clamped and rounded values are written too, and only an unsupported target
// type leaves it alone.
bool NumericConvert(const void* source, uint8_t sourceType, void* target, uint8_t targetType) {
  DataType t = BaseType(targetType);
  if (!IsIntegerType(t) && !(t >= indSingle && t <= indExtended)) return false;
  long double v = Ext(source, sourceType);
  char* out = static_cast<char*>(target);
  if (IsIntegerType(t)) {
    Clamp c = ClampOf(t);
    bool overflow = true;
    int64_t stored;
    // The range is tested before rounding. For Byte, 254.6 is in range and rounds to 255, whereas
    // 255.3 already counts as overflow and stores 254.
    if (!(v >= c.low)) {  // NaN counts as below the minimum
      stored = c.lowClamp;
    } else if (v > c.high) {
      stored = c.highClamp;
    } else {
      overflow = false;
      // Rounded in the current mode as nearbyint would, in one step: a cast
      // of a long double switches the rounding mode twice.
      stored = std::llrint(v);
    }
    StoreInteger(target, t, stored);
    // In-range values that had to be rounded also answer false: 2.5 is stored as 2 under
    // round-half-to-even, and 2 differs from 2.5.
    return !overflow && static_cast<long double>(stored) == v;
  }
  switch (t) {
    case indSingle: {
      float f = static_cast<float>(v);
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      EncodeFixed32(out, bits);
      return f == v;
    }
    case indReal:
      EncodeReal48(out, static_cast<double>(v));
      // Read back from the stored bytes, since the six-byte format keeps fewer bits than the
      // double passed in.
      return DecodeReal48(out) == v;
    case indComp: {
      long double r = std::nearbyint(v);
      // The upper bound is strict because 2^63 itself does not fit an int64 and casting it would
      // be undefined. NaN fails both comparisons and so takes the indefinite value.
      bool fits = r >= -9223372036854775808.0L && r < 9223372036854775808.0L;
      int64_t stored = fits ? static_cast<int64_t>(r) : INT64_MIN;  // the Comp "indefinite"
      EncodeFixed64(out, static_cast<uint64_t>(stored));
      return fits && r == v;
    }
    case indDouble: {
      double d = static_cast<double>(v);
      EncodeDouble(out, d);
      return d == v;
    }
    default:
      // Extended is the one target type left here. It is the widest format, so storing is reported
      // as exact without a comparison.
      EncodeLongDouble80(out, v);
      return true;
  }
}

bool StrConvert(const void* source, uint8_t sourceType, void* target, const uint16_t* maxLength,
                uint8_t targetType) {
  DataType s = BaseType(sourceType), t = BaseType(targetType);
  if (!IsTextType(s) || !IsTextType(t)) return false;
  const char* src = P(source);
  // A Str starts with its length byte; the other text types run to the terminating zero, searched
  // for within 65535 bytes. The view points into the source, so nothing is copied yet.
  const std::string_view text = s == indStr ? std::string_view(src + 1, static_cast<uint8_t>(src[0]))
                                            : std::string_view(src, strnlen(src, 65535));
  return StrConvert(text, target, maxLength, t);
}

// Stores as much of the text as fits and answers false when it was cut: 5 characters with a limit
// of 3 store 3. The limit counts characters only, so the target needs one byte more for the length
// byte or the terminator.
bool StrConvert(std::string_view text, void* target, const uint16_t* maxLength, uint8_t targetType) {
  DataType t = BaseType(targetType);
  if (!IsTextType(t)) return false;
  size_t max = maxLength ? *maxLength : (t == indMemo ? 65519 : 255);
  // A Str's length byte cannot count more than 255 characters.
  if (t == indStr) max = std::min<size_t>(max, 255);
  size_t count = std::min(max, text.size());
  char* dst = static_cast<char*>(target);
  if (t == indStr) {
    dst[0] = static_cast<char>(count);
    std::memmove(dst + 1, text.data(), count);
  } else {
    // memmove allows overlap, as when a Str is turned into zero-terminated text in its own buffer
    // and the characters shift down by one.
    std::memmove(dst, text.data(), count);
    dst[count] = '\0';
  }
  return max >= text.size();
}

// Chooses the order by how a type is stored, so types with the same representation share a
// function. `less` is set in every branch, and types not listed, such as memo and BCD, get the one
// that calls all pairs equal.
DataType LessFunc(uint8_t type, TLessFunc& less) {
  DataType t = BaseType(type);
  switch (t) {
    case indASCII:
    case indCode:
      less = LessZText;
      break;
    case indBoolean:
    case indChar:
    case indByte:
      less = LessUByte;
      break;
    case indShortInt:
      less = LessSByte;
      break;
    case indDate:
    case indWord:
    case indPeriod:
      less = LessU16;
      break;
    case indInteger:
      less = LessS16;
      break;
    case indTime:
    case indLongInt:
      less = LessS32;
      break;
    case indLargeInt:
      less = LessS64;
      break;
    case indStr:
      less = LessShortStr;
      break;
    case indSingle:
      less = LessSingle;
      break;
    case indDouble:
      less = LessDouble;
      break;
    case indReal:
      less = LessReal;
      break;
    case indExtended:
      less = LessExtended;
      break;
    case indComp:
      less = LessComp;
      break;
    case indBinary:
    case indRecordId:
      less = LessBytes;
      break;
    default:
      less = LessNever;
      break;
  }
  return t;
}

// A variant of LessFunc that overrides some types with plain byte orders and keeps the rest.
DataType LessKestarFunc(uint8_t type, TLessFunc& less) {
  DataType t = LessFunc(type, less);
  switch (t) {
    case indShortInt:
      // Compared unsigned, so -1 (byte FF) sorts after 1.
      less = LessUByte;
      break;
    case indStr:
    case indReal:
    case indExtended:
    case indComp:
    case indMemo:
    case indNone:
    case indWordFlag:
    case indSet:
    case indBcd:
    case indFMTBcd:
      // For a Str the length byte is the first byte compared, so "B" comes before "AA", while
      // LessFunc puts "AA" first.
      less = LessZText;
      break;
    default:
      break;
  }
  return t;
}

bool LessStruct(const void* first, const void* second, uint8_t type, size_t size) {
  TLessFunc less = nullptr;
  LessFunc(type, less);
  return less(first, second, size);
}

// Needs just a less function: it is asked both ways round, and if neither value is less they are
// Equal. Types without an order, and floating values where one is NaN, therefore compare as Equal.
CompareType CompareStructs(const void* first, const void* second, TLessFunc less, size_t size) {
  if (less(first, second, size)) return Less;
  if (less(second, first, size)) return Greater;
  return Equal;
}

CompareType CompareStructs1(const void* first, const void* second, uint8_t type, size_t size) {
  TLessFunc less = nullptr;
  LessFunc(type, less);
  return CompareStructs(first, second, less, size);
}

void TArifmCalc::SetTypeOf(uint8_t first, uint8_t second, uint8_t result) {
  firstType_ = first;
  secondType_ = second;
  resultType_ = result;
}

// Answers what NumericConvert answers: false if the result was clamped or rounded. Byte operands
// 200 and 100 added into an Integer give 300 and true; into a Byte they give 254 and false. The
// types must have been set with SetTypeOf first.
bool TArifmCalc::Calculate(const void* first, const void* second, void* result) const {
  long double value;
  if (!IsFloatType(BaseType(firstType_)) && !IsFloatType(BaseType(secondType_))) {
    // Unsigned arithmetic wraps where the signed would be undefined.
    uint64_t a = static_cast<uint64_t>(Long(first, firstType_));
    uint64_t b = static_cast<uint64_t>(Long(second, secondType_));
    // Any operation other than opAdd and opSub is carried out as a multiplication, here and in the
    // floating branch.
    uint64_t r = operation_ == opAdd ? a + b : operation_ == opSub ? a - b : a * b;
    value = static_cast<long double>(static_cast<int64_t>(r));
  } else {
    long double a = Ext(first, firstType_), b = Ext(second, secondType_);
    value = operation_ == opAdd ? a + b : operation_ == opSub ? a - b : a * b;
  }
  // NumericConvert reads its source by type code, so the value is first put into the ten-byte
  // field format. Its 64-bit mantissa holds any int64 exactly, so integer results lose nothing on
  // the way.
  char extended[10];
  EncodeLongDouble80(extended, value);
  return NumericConvert(extended, indExtended, result, resultType_);
}

}  // namespace ArifmOp
