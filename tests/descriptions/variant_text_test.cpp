/*
 * Checks that a variant survives being written as text, a delimiter and its type name, and then
 * read back. Further tests pin down the type names, the kinds of error that bad text raises, and
 * the conversion between raw bytes and hexadecimal digits.
 */
#include "descriptions/variant_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VariantText, WrittenAndReadBack) {
  struct Case {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant(5), "5|Integer"},
      {Variant(short(-7)), "-7|Smallint"},
      {Variant(static_cast<signed char>(-8)), "-8|ShortInt"},
      {Variant(static_cast<unsigned char>(200)), "200|Byte"},
      {Variant(static_cast<unsigned short>(65535)), "65535|Word"},
      {Variant(4000000000u), "4000000000|LongWord"},
      {Variant(-9000000000LL), "-9000000000|Int64"},
      {Variant(2.5), "2.5|Double"},
      {Variant::FromCurrency(26000), "2.6|Currency"},
      {Variant(true), "True|Boolean"},
      {Variant("a b"), "a b|String"},
      {Null(), "|Null"},
      {Unassigned(), "|Empty"},
      {Variant::FromDate(45323.5), "01.02.2024 12:00:00|Date"},
      {Variant::FromDate(45323), "01.02.2024|Date"},
  };
  for (const Case& c : cases) {
    // Currency is built from ten-thousandths, so 26000 is written as 2.6. A date counts days, so
    // the .5 in 45323.5 is noon, and a whole number is written without a time.
    EXPECT_EQ(VariantToString(c.value, "|"), c.text);
    Variant back = StringToVariant(c.text, "|");
    // The type is compared separately because equal values could still differ in type, such as 5
    // as Integer or Byte.
    EXPECT_EQ(back.VarType(), c.value.VarType()) << c.text;
    EXPECT_TRUE(back == c.value) << c.text;
  }
  EXPECT_EQ(StringToVariant("1.5|Single", "|").ToDouble(), 1.5);
  // A date is also accepted as a plain day number, a form the writer does not produce.
  EXPECT_EQ(StringToVariant("45323.25|Date", "|").ToDouble(), 45323.25);
}

TEST(VariantText, NamesAndErrors) {
  EXPECT_EQ(StringToVariantType("integer"), varNull);
  // Type names are case-sensitive, and an unknown one maps to varNull, so the value 5 is dropped
  // and Null returned without an error.
  EXPECT_TRUE(StringToVariant("5|integer", "|").IsNull());
  EXPECT_EQ(VariantTypeToString(varArray | varInteger), "");
  EXPECT_EQ(VariantTypeToString(4095), "TypeMask");
  EXPECT_EQ(StringToVariantType("ByRef"), 16384);
  // The text must hold the delimiter exactly once: two break the contract here, none in the next
  // line.
  EXPECT_THROW(StringToVariant("1|2|Integer", "|"), ESContractViolated);
  EXPECT_THROW(StringToVariant("1", "|"), ESContractViolated);
  try {
    StringToVariantValue("x", 8);
    ADD_FAILURE();
  } catch (const EStringToVariantError& e) {
    EXPECT_STREQ(e.what(), "Тип варианта \"OleStr\" не поддерживается.");
  }
  // Each number is valid but outside its type's range: above 32767, above 255, below 0 and above
  // 2147483647.
  for (const char* text : {"70000|Smallint", "256|Byte", "-1|Word", "3000000000|Integer"}) {
    EXPECT_THROW(StringToVariant(text, "|"), EStringToVariantError) << text;
  }
  // Text that cannot be converted at all raises EVariantError, not the error used for numbers out
  // of range.
  EXPECT_THROW(StringToVariant("x|Integer", "|"), EVariantError);
  EXPECT_THROW(StringToVariant("31.02.2024|Date", "|"), EVariantError);
  EXPECT_THROW(StringToVariant("01.02.2024 9:00:00x|Date", "|"), EVariantError);
}

TEST(VariantText, Hex) {
  EXPECT_EQ(RawToHex(std::string("\x0A\xFF", 2)), "0AFF");
  EXPECT_EQ(HexToRaw("0aFF"), std::string("\x0A\xFF", 2));
  EXPECT_EQ(HexToRaw(""), "");
  try {
    // Two digits make one byte, so three digits leave half a byte over and break the contract.
    HexToRaw("0AF");
    ADD_FAILURE();
  } catch (const ESContractViolated& e) {
    EXPECT_NE(
        std::string(e.what()).find("Длина шестнадцатиричной строки '0AF' должна быть чётной."),
        std::string::npos);
  }
  // The length is even here, so the failure comes from the digit G and has a different exception
  // type.
  EXPECT_THROW(HexToRaw("0G"), EConvertError);
}

}  // namespace
