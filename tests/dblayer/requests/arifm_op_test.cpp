#include "dblayer/requests/arifm_op.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/rtl/coding.h"

namespace ArifmOp {
namespace {

// A value in its in-memory form, in a buffer wide enough for any type (the
// binary comparison looks at 256 bytes).
struct Value {
  char bytes[300] = {};
};

Value Of(DataType t, long double v) {
  Value out;
  char ext[10];
  EncodeLongDouble80(ext, v);
  NumericConvert(ext, indExtended, out.bytes, t);
  return out;
}

TEST(NumericConvert, ClampsRoundsAndTellsWhetherTheValueFitted) {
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
    EXPECT_EQ(FindResultType(c.op, c.b | 0x80, c.a), c.result);
  }
}

TEST(ArifmCalc, IntegersAndFloats) {
  TArifmCalc calc;
  Value a = Of(indLongInt, 2000000000), b = Of(indLongInt, 2000000000), r;
  calc.SetOperation(opMul);
  calc.SetTypeOf(indLongInt, indLongInt, FindResultType(opMul, indLongInt, indLongInt));
  EXPECT_TRUE(calc.Calculate(a.bytes, b.bytes, r.bytes));
  EXPECT_EQ(Ext(r.bytes, indComp), 4000000000000000000.0L);  // a Comp holds it exactly
  calc.SetOperation(opSub);
  calc.SetTypeOf(indLongInt, indLongInt, indShortInt);
  EXPECT_TRUE(calc.Calculate(a.bytes, b.bytes, r.bytes));
  EXPECT_EQ(Long(r.bytes, indShortInt), 0);
  Value x = Of(indDouble, 1.5), y = Of(indByte, 2);
  calc.SetOperation(opAdd);
  calc.SetTypeOf(indDouble, indByte, indInteger);
  EXPECT_FALSE(calc.Calculate(x.bytes, y.bytes, r.bytes));  // 3.5 rounds to 4
  EXPECT_EQ(Long(r.bytes, indInteger), 4);
}

TEST(StrConvert, CopiesTextsBetweenTheirForms) {
  std::string text(300, 'a');
  Value out;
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
  EXPECT_EQ(LessFunc(indShortInt | 0x80, less), indShortInt);
  EXPECT_EQ(CompareStructs(minus.bytes, plus.bytes, less), Less);
  LessKestarFunc(indShortInt, less);
  EXPECT_EQ(CompareStructs(minus.bytes, plus.bytes, less), Greater);  // unsigned bytes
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
    EXPECT_EQ(CompareStructs1(c.a.bytes, c.b.bytes, c.type), c.order) << DataTypeToString[c.type];
  }
  Value s1, s2;
  std::memcpy(s1.bytes, "\2ab", 3);
  std::memcpy(s2.bytes, "\3abc", 4);
  EXPECT_EQ(CompareStructs1(s1.bytes, s2.bytes, indStr), Less);
  Value t1, t2, t3;
  std::memcpy(t1.bytes, "ab", 2);
  std::memcpy(t2.bytes, "abc", 3);
  std::memcpy(t3.bytes, "Ab", 2);
  EXPECT_EQ(CompareStructs1(t1.bytes, t2.bytes, indASCII), Less);
  EXPECT_EQ(CompareStructs1(t3.bytes, t1.bytes, indASCII), Less);
  Value b1, b2;
  EXPECT_EQ(CompareStructs1(b1.bytes, b2.bytes, indBinary), Equal);
  EXPECT_EQ(CompareStructs1(b1.bytes, b2.bytes, indMemo), Less);  // no order for memos
}

}  // namespace
}  // namespace ArifmOp
