/*
 * Tests the arithmetic on field values in their raw in-memory form: conversion between numeric
 * types, the choice of a result type, calculation, text conversion and comparison. Most numeric
 * operands are made by Of, which itself goes through NumericConvert, so a fault in conversion can
 * also fail the later tests. Comparison is checked in two orders, the system order from LessFunc
 * and the key order from LessKestarFunc, which can disagree for the same bytes.
 */
#include "dblayer/requests/arifm_op.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "platform/rtl/coding.h"

namespace ArifmOp {
namespace {

// A value in its in-memory form, in a buffer wide enough for any type.
struct Value {
  // Starts zeroed, so text copied in without its terminator still ends properly. The longest Str
  // needs 256 bytes, a length byte and 255 characters.
  char bytes[300] = {};
};

// Encodes the number as an 80-bit extended first, then converts it to the wanted type. The result
// of the conversion is not checked, so callers should pass values that the type can hold.
Value Of(DataType t, long double v) {
  Value out;
  char ext[10];
  EncodeLongDouble80(ext, v);
  NumericConvert(ext, indExtended, out.bytes, t);
  return out;
}

TEST(NumericConvert, ClampsRoundsAndTellsWhetherTheValueFitted) {
  // Values out of range are not stored as the type's outermost value: 300 becomes 254 in a Byte
  // and -200 becomes -127 in a ShortInt, although 255 and -128 themselves are kept. Halves round
  // to the even neighbour, 2.5 to 2 and 3.5 to 4. Any change of the value, even a loss of
  // precision as with 0.1L in a Double, is reported as not fitted.
  struct {
    long double value;
    DataType target;
    long double stored;
    bool fitted;
  } cases[] = {
      {300, indByte, 254, false},
      {255, indByte, 255, true},  // only values above the maximum are clamped
      {254, indByte, 254, true},
      {-1, indByte, 0, false},
      {-200, indShortInt, -127, false},
      {-128, indShortInt, -128, true},
      {2.5, indInteger, 2, false},
      {3.5, indInteger, 4, false},
      {2.0, indInteger, 2, true},
      {-40000, indInteger, -32767, false},
      {70000, indWord, 65534, false},
      {-3e9L, indLongInt, -2147483647, false},
      {9.3e18L, indLargeInt, 9223372036854775807.0L, false},
      {-5, indComp, -5, true},
      {0.1L, indDouble, 0.1, false},
      {0.5, indDouble, 0.5, true},
      {0.1L, indExtended, 0.1L, true},
      {0.1L, indSingle, 0.1f, false},
      {1.0, indReal, 1.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.value)) + " to " +
                 DataTypeToString[c.target]);
    char ext[10];
    EncodeLongDouble80(ext, c.value);
    Value out;
    EXPECT_EQ(NumericConvert(ext, indExtended, out.bytes, c.target), c.fitted);
    EXPECT_EQ(Ext(out.bytes, c.target), c.stored);
  }
  // Targets that are no numbers are left untouched.
  for (DataType t : {indDate, indCode, indRecordId, indBcd}) {
    Value out;
    // The fill pattern makes a stray write visible: after a refused conversion all eight bytes
    // must still be 0x5A.
    std::memset(out.bytes, 0x5A, 8);
    char one[4] = {1, 0, 0, 0};
    EXPECT_FALSE(NumericConvert(one, indLongInt, out.bytes, t));
    EXPECT_EQ(std::string(out.bytes, 8), std::string(8, 0x5A));
  }
}

TEST(ResultTypes, AdditionAndMultiplication) {
  struct {
    Operation op;
    DataType a, b, result;
  } cases[] = {
      {opMul, indByte, indByte, indWord},        {opMul, indLongInt, indLongInt, indComp},
      {opMul, indByte, indShortInt, indInteger}, {opMul, indSingle, indWord, indDouble},
      {opMul, indSingle, indReal, indExtended},  {opMul, indReal, indByte, indDouble},
      {opAdd, indByte, indWord, indLongInt},     {opAdd, indShortInt, indShortInt, indShortInt},
      {opSub, indComp, indByte, indDouble},      {opAdd, indBcd, indByte, indFMTBcd},
      {opAdd, indASCII, indDate, indNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindResultType(c.op, c.a, c.b), c.result)
        << DataTypeToString[c.a] << " " << DataTypeToString[c.b];
    // Swapping the operands must not change the result type, and the 0x80 bit on a type code must
    // be ignored.
    EXPECT_EQ(FindResultType(c.op, c.b | 0x80, c.a), c.result);
  }
}

TEST(ArifmCalc, IntegersAndFloats) {
  TArifmCalc calc;
  Value a = Of(indLongInt, 2000000000), b = Of(indLongInt, 2000000000), r;
  calc.SetOperation(opMul);
  // The operand and result types are set separately from the operation, and one calculator is
  // reused for all three calculations. The product, 4 * 10^18, is far beyond a LongInt but below
  // the 2^63 limit of a Comp.
  calc.SetTypeOf(indLongInt, indLongInt, FindResultType(opMul, indLongInt, indLongInt));
  EXPECT_TRUE(calc.Calculate(a.bytes, b.bytes, r.bytes));
  EXPECT_EQ(Ext(r.bytes, indComp), 4000000000000000000.0L);  // a Comp holds it exactly
  calc.SetOperation(opSub);
  calc.SetTypeOf(indLongInt, indLongInt, indShortInt);
  // The operands do not fit a ShortInt, but their difference, 0, does; only the final result has
  // to fit.
  EXPECT_TRUE(calc.Calculate(a.bytes, b.bytes, r.bytes));
  EXPECT_EQ(Long(r.bytes, indShortInt), 0);
  Value x = Of(indDouble, 1.5), y = Of(indByte, 2);
  calc.SetOperation(opAdd);
  calc.SetTypeOf(indDouble, indByte, indInteger);
  // The return value tells whether the result was stored exactly, so rounding alone makes it
  // false.
  EXPECT_FALSE(calc.Calculate(x.bytes, y.bytes, r.bytes));  // 3.5 rounds to 4
  EXPECT_EQ(Long(r.bytes, indInteger), 4);
}

TEST(StrConvert, CopiesTextsBetweenTheirForms) {
  std::string text(300, 'a');
  Value out;
  // The first byte of a Str is its length, so 300 characters are cut to 255 and the cut is
  // reported by returning false.
  EXPECT_FALSE(StrConvert(text.c_str(), indASCII, out.bytes, nullptr, indStr));
  EXPECT_EQ(static_cast<uint8_t>(out.bytes[0]), 255);
  EXPECT_EQ(std::string(out.bytes + 1, 255), std::string(255, 'a'));
  uint16_t max = 1000;  // a Str still takes no more than 255
  EXPECT_FALSE(StrConvert(text.c_str(), indASCII, out.bytes, &max, indStr));
  EXPECT_EQ(static_cast<uint8_t>(out.bytes[0]), 255);
  Value back;
  EXPECT_TRUE(StrConvert(out.bytes, indStr, back.bytes, nullptr, indMemo));
  EXPECT_EQ(std::string(back.bytes), std::string(255, 'a'));
  EXPECT_FALSE(StrConvert("x", indASCII, back.bytes, nullptr, indLongInt));
}

TEST(Comparison, SystemAndKeyOrders) {
  Value minus = Of(indShortInt, -1), plus = Of(indShortInt, 1);
  TLessFunc less = nullptr;
  // LessFunc returns the type without its 0x80 bit and hands the matching less-than function back
  // through its second argument.
  EXPECT_EQ(LessFunc(indShortInt | 0x80, less), indShortInt);
  EXPECT_EQ(CompareStructs(minus.bytes, plus.bytes, less, 1), Less);
  LessKestarFunc(indShortInt, less);
  // In the key order -1 is the byte 0xFF and 1 is 0x01, so the negative number comes out greater.
  EXPECT_EQ(CompareStructs(minus.bytes, plus.bytes, less, 1), Greater);  // unsigned bytes
  struct {
    DataType type;
    Value a, b;
    CompareType order;
  } cases[] = {
      {indLongInt, Of(indLongInt, -5), Of(indLongInt, 3), Less},
      {indWord, Of(indWord, 65535), Of(indWord, 1), Greater},
      {indReal, Of(indReal, -2.5), Of(indReal, 1), Less},
      {indExtended, Of(indExtended, 7), Of(indExtended, 7), Equal},
      {indLargeInt, Of(indLargeInt, -1), Of(indLargeInt, 0), Less},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareStructs1(c.a.bytes, c.b.bytes, c.type, LenArray[c.type]), c.order)
        << DataTypeToString[c.type];
  }
  Value s1, s2;
  // The leading byte is the length, 2 and 3 here. The common part "ab" is equal, so the shorter
  // text comes first.
  std::memcpy(s1.bytes, "\2ab", 3);
  std::memcpy(s2.bytes, "\3abc", 4);
  EXPECT_EQ(CompareStructs1(s1.bytes, s2.bytes, indStr, 256), Less);
  Value t1, t2, t3;
  std::memcpy(t1.bytes, "ab", 2);
  std::memcpy(t2.bytes, "abc", 3);
  std::memcpy(t3.bytes, "Ab", 2);
  // The zeroed buffer ends "ab" after two characters, which puts it before "abc". Case counts as
  // well: 'A' (0x41) sorts before 'a' (0x61).
  EXPECT_EQ(CompareStructs1(t1.bytes, t2.bytes, indASCII, 10), Less);
  EXPECT_EQ(CompareStructs1(t3.bytes, t1.bytes, indASCII, 10), Less);
}

// Values are compared over the field's own size, read from buffers of
// exactly that size, so the sanitizers catch any read past a field.
TEST(Comparison, FieldsCompareOverTheirOwnSize) {
  struct {
    DataType type;
    size_t size;
    size_t differAt;  // SIZE_MAX: equal contents
    CompareType order;
  } cases[] = {
      {indBinary, 10, SIZE_MAX, Equal},    {indBinary, 10, 9, Less},
      {indRecordId, 10, 0, Less},          {indBinary, 300, SIZE_MAX, Equal},
      {indBinary, 300, 299, Less},         {indMemo, 1000, SIZE_MAX, Equal},
      {indASCII, 400, 300, Less},          {indCode, 20, 18, Less},
  };
  for (const auto& c : cases) {
    // Vectors of exactly the field's size replace the roomy Value buffer, because an overrun
    // inside 300 spare bytes would go unnoticed.
    std::vector<unsigned char> a(c.size, 'x'), b(c.size, 'x');
    if (c.type == indMemo || c.type == indASCII || c.type == indCode) {
      // Text types need a terminating zero inside the field. For the 20-byte Code it sits at index
      // 19, so the difference at 18 is in the last real character.
      a.back() = b.back() = 0;
    }
    // Since 'y' is greater than 'x', a single changed byte makes b the greater one.
    if (c.differAt != SIZE_MAX) b[c.differAt] = 'y';
    TLessFunc system = nullptr, key = nullptr;
    LessFunc(c.type, system);
    LessKestarFunc(c.type, key);
    SCOPED_TRACE(std::string(DataTypeToString[c.type]) + " " + std::to_string(c.size));
    // Memo texts have no order of their own in the system order.
    CompareType systemOrder = c.type == indMemo ? Equal : c.order;
    EXPECT_EQ(CompareStructs(a.data(), b.data(), system, c.size), systemOrder);
    EXPECT_EQ(CompareStructs(a.data(), b.data(), key, c.size), c.order);
    // The reversed pair is checked too, so a function that simply answers Less for any difference
    // would fail.
    if (c.order == Less) {
      EXPECT_EQ(CompareStructs(b.data(), a.data(), key, c.size), Greater);
    }
  }
  // Memo texts past 255 characters differ in the key order.
  std::vector<unsigned char> m1(1000, 'm'), m2(1000, 'm');
  m1.back() = m2.back() = 0;
  m2[700] = 'n';
  TLessFunc key = nullptr;
  LessKestarFunc(indMemo, key);
  EXPECT_EQ(CompareStructs(m1.data(), m2.data(), key, m1.size()), Less);
}

// Types without an order answer Equal for any pair, and a sort given their
// less-than function is a sound (if arbitrary) order.
TEST(Comparison, TypesWithoutAnOrderCompareEqualAndSortCleanly) {
  for (DataType t : {indMemo, indNone, indWordFlag, indSet, indBcd, indFMTBcd}) {
    Value a = Of(indLongInt, 1), b = Of(indLongInt, 2);
    TLessFunc less = nullptr;
    LessFunc(t, less);
    EXPECT_EQ(CompareStructs(a.bytes, b.bytes, less, 4), Equal) << DataTypeToString[t];
  }
  TLessFunc less = nullptr;
  LessFunc(indMemo, less);
  std::vector<std::array<char, 16>> records(10000);
  for (size_t i = 0; i < records.size(); ++i) {
    // As 10007 is prime and i stays below it, the 10000 numbers are all different and come in
    // scattered order: 0, 7919, 5831 and so on.
    std::snprintf(records[i].data(), records[i].size(), "%zu", (i * 7919) % 10007);
  }
  // std::sort needs a strict weak ordering, otherwise its behaviour is undefined. A function that
  // is false for every pair meets that, as all records then count as equivalent; the resulting
  // order is therefore not checked.
  std::sort(records.begin(), records.end(), [&](const auto& x, const auto& y) {
    return less(x.data(), y.data(), x.size());
  });
  EXPECT_EQ(records.size(), 10000u);
}

}  // namespace
}  // namespace ArifmOp
