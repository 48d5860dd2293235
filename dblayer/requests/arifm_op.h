// Arithmetic, conversion and comparison of typed values: the one place where
// the database layer turns a value of one DataType into another, adds,
// subtracts or multiplies two typed values, and picks a less-than function
// for a type. A value is a raw buffer in the engine's in-memory form (see
// dblayer/records/int_record.h), read through its DataType; the top bit of a
// type byte is ignored everywhere. Nothing here keeps state or raises:
// every failure is a false answer, with the clamped or rounded value
// already stored.
//
// The "extended" of these routines is the 80-bit float (long double), so
// that a conversion can tell whether a double lost precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "descriptions/db_const.h"
#include "lib/objects/sobject.h"

namespace ArifmOp {

enum Operation : uint8_t { opAdd, opSub, opMul };
enum CompareType : uint8_t { Less, Equal, Greater };

// True when the first value is less than the second (both of one type and
// `size` bytes, the field's stored length). Fixed-width types read their
// own width; texts and raw bytes read no further than `size`.
using TLessFunc = bool (*)(const void* a, const void* b, size_t size);

// The result type of an operation on two operand types: the multiplication
// rule for opMul, the addition rule otherwise; indNone when none applies.
DataType FindResultType(Operation op, uint8_t first, uint8_t second);

// Reads the source as its type and stores it at the target as the target
// type. True when it fitted: no clamp to the target's range and no loss by
// rounding or precision. Integer targets are clamped (ShortInt to -127 ..
// 127, Byte 0 .. 254, Integer -32767 .. 32767, Word 0 .. 65534, LongInt
// -2147483647 .. 2147483647, LargeInt the full range) and rounded half to
// even. A target that is neither an integer type nor Single .. Extended
// gets nothing, and the answer is false.
bool NumericConvert(const void* source, uint8_t sourceType, void* target, uint8_t targetType);

// Copies a text between ASCII, Memo and Str; `maxLength` (nil: 65519 for a
// Memo target, 255 otherwise; a Str target never takes more than 255) bounds
// the characters copied; the target has room for them and a NUL or length
// byte. True when the whole text fitted; false, copying
// nothing, when either type is not a text type.
bool StrConvert(const void* source, uint8_t sourceType, void* target, const uint16_t* maxLength,
                uint8_t targetType);
// The same for a source text given by its characters.
bool StrConvert(std::string_view text, void* target, const uint16_t* maxLength, uint8_t targetType);

// The value as an 80-bit float; 0 for a type that is not an integer or
// floating type.
long double Ext(const void* value, uint8_t type);
// The value of an integer type; 0 for any other type.
int64_t Long(const void* value, uint8_t type);

// The less-than function of the system's own order / of the engine's key
// order for a type; answers the type with its top bit cleared. Binary and
// record-identifier values compare over the field's size; types without an
// order (Memo in the system order, None, WordFlag, Set, BCD) answer false
// for every pair, so they compare Equal and a sort keeps a strict order.
DataType LessFunc(uint8_t type, TLessFunc& less);
DataType LessKestarFunc(uint8_t type, TLessFunc& less);
bool LessStruct(const void* first, const void* second, uint8_t type, size_t size);
// Less when first < second by the function, Greater when second < first,
// else Equal.
CompareType CompareStructs(const void* first, const void* second, TLessFunc less, size_t size);
CompareType CompareStructs1(const void* first, const void* second, uint8_t type, size_t size);

// A calculator of one operation on two typed operands.
class TArifmCalc : public objlib::tSObject {
  KALO_CLASS(TArifmCalc, objlib::tSObject)
 public:
  void SetOperation(Operation op) { operation_ = op; }
  void SetTypeOf(uint8_t first, uint8_t second, uint8_t result);
  // first (operation) second, stored at `result` in the result type. Two
  // operands without a floating type are computed in 64-bit integers (a
  // product beyond 64 bits wraps), others as 80-bit floats. Answers what
  // NumericConvert answers for the store.
  bool Calculate(const void* first, const void* second, void* result) const;

 private:
  uint8_t firstType_ = indNone;
  uint8_t secondType_ = indNone;
  uint8_t resultType_ = indNone;
  Operation operation_ = opAdd;
};

}  // namespace ArifmOp
