#include "descriptions/native_str.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/hex.h"
#include "descriptions/bcd.h"
#include "descriptions/schema/schema_items.h"

using BcdUtils::TBcd;
using BcdUtils::StrToBcd;
using BcdUtils::BcdToStr;
using BcdUtils::BcdToExtended;
using BcdUtils::ExtendedToBcd;
using BcdUtils::BcdToInt64;
using BcdUtils::Int64ToBcd;

namespace {

// A spec of the type; `size` is the character length of text types,
// the byte count of binary data, codes and identifiers; `bits` the address
// bits of an identifier.
Owned<TDataTypeSpec> Spec(DataType t, int size = 0, int bits = 0) {
  Owned<TDataTypeSpec> spec(CreateDataTypeSpecByDataType(t));
  spec->SetTypeId(t);
  if (auto* s = dynamic_cast<TStringTypeSpec*>(spec.get())) s->CharLength = uint16_t(size);
  if (auto* c = dynamic_cast<TCodeTypeSpec*>(spec.get())) c->BytesForCode = uint8_t(size);
  if (auto* r = dynamic_cast<TRecordIdTypeSpec*>(spec.get())) {
    r->BytesForIdentifier = uint8_t(size);
    r->BitsForNetAddr = uint8_t(bits);
  }
  if (t == indBinary || t == indMemo) spec->SetDisplayWidth(uint16_t(size));
  return spec;
}

// The bytes written for the text, from a buffer filled with EE.
std::string Stored(IDataTypeSpec* spec, const std::string& text, size_t width) {
  std::vector<char> buf(width, '\xEE');
  StrToNative(text, spec, buf.data());
  return BinaryToStr(buf.data(), static_cast<int>(width));
}

std::string Bcd34(const std::string& headAndDigits) {
  return headAndDigits + std::string(68 - headAndDigits.size(), '0');
}

TEST(NativeStr, EveryTypeBothWays) {
  struct Case {
    DataType type;
    int size, bits;
    std::string text;
    std::string hex;   // the stored bytes
    std::string back;  // NativeToStr of them
  } cases[] = {
      {indASCII, 5, 0, "ab", "616200EEEE", "ab"},
      {indASCII, 5, 0, "abcdefg", "6162636465", "abcde"},
      {indMemo, 4, 0, "ab  ", "61622020", "ab"},
      {indStr, 10, 0, "abcdefghijklmno", "0A6162636465666768696A", "abcdefghij"},
      {indStr, 10, 0, "", "00EEEEEEEEEEEEEEEEEEEE", ""},
      {indBoolean, 0, 0, "1", "01", "-1"},
      {indBoolean, 0, 0, "True", "01", "-1"},
      {indBoolean, 0, 0, "", "00", "0"},
      {indChar, 0, 0, "xy", "78", "x"},
      {indDate, 0, 0, "01.01.1900", "0100", "01.01.1900"},
      {indDate, 0, 0, "", "0000", ""},
      {indDate, 0, 0, "2.1.1900", "0200", "02.01.1900"},
      {indDate, 0, 0, "31/12/2078", "63FF", "31.12.2078"},
      {indTime, 0, 0, "01:02:03", "8B0E0000", "1:02:03"},
      {indTime, 0, 0, "1:02", "880E0000", "1:02:00"},
      {indTime, 0, 0, "", "00000000", "0:00:00"},
      {indPeriod, 0, 0, "2г3м15д", "5403", "2г3м15д"},
      {indShortInt, 0, 0, "-128", "80", "-128"},
      {indByte, 0, 0, "255", "FF", "255"},
      {indInteger, 0, 0, "-2", "FEFF", "-2"},
      {indInteger, 0, 0, "300", "2C01", "300"},
      {indWord, 0, 0, "65535", "FFFF", "65535"},
      {indLongInt, 0, 0, "-2147483648", "00000080", "-2147483648"},
      {indLargeInt, 0, 0, "-9223372036854775808", "0000000000000080", "-9223372036854775808"},
      {indLargeInt, 0, 0, "", "0000000000000000", "0"},
      {indSingle, 0, 0, "0.5", "0000003F", "0.5"},
      {indSingle, 0, 0, "0.1", "CDCCCC3D", "0.100000001490116"},
      {indDouble, 0, 0, "0.1", "9A9999999999B93F", "0.1"},
      {indDouble, 0, 0, "1,5E20", "3029881A56432044", "1.5E20"},
      {indExtended, 0, 0, "1", "0000000000000080FF3F", "1"},
      {indExtended, 0, 0, "-2.5", "00000000000000A000C0", "-2.5"},
      {indReal, 0, 0, "1.5", "810000000040", "1.5"},
      {indReal, 0, 0, "-1", "810000000080", "-1"},
      {indReal, 0, 0, "", "000000000000", "0"},
      {indComp, 0, 0, "2.5", "0200000000000000", "2"},
      {indComp, 0, 0, "3.5", "0400000000000000", "4"},
      {indBcd, 0, 0, "-12.5", Bcd34("03811250"), "-12.5"},
      {indFMTBcd, 0, 0, "", Bcd34("010000"), "0"},
      {indFMTBcd, 0, 0, "007.0500", Bcd34("03027050"), "7.05"},
      {indBinary, 4, 0, "0A0B", "0A0B0000", "0A0B0000"},
      {indBinary, 4, 0, "0A0B0C0D0E", "0A0B0C0D", "0A0B0C0D"},
      {indWordFlag, 0, 0, "0a0b", "0A0B", "0A0B"},
      {indCode, 3, 0, "1.12", "010C00", "1.12.0"},
      {indRecordId, 4, 8, "3:255", "03000100", "3:255"},
      {indRecordId, 4, 8, "3-255", "00000000", "0:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DataTypeToString[c.type]) + " " + c.text);
    Owned<TDataTypeSpec> spec = Spec(c.type, c.size, c.bits);
    std::string hex = Stored(spec.get(), c.text, c.hex.size() / 2);
    EXPECT_EQ(hex, c.hex);
    std::vector<char> bytes(hex.size() / 2);
    ASSERT_TRUE(StrToBinary(hex, bytes.data()));
    EXPECT_EQ(NativeToStr(spec.get(), bytes.data()), c.back);
  }
}

TEST(NativeStr, ConversionErrors) {
  struct Case {
    DataType type;
    std::string text;
    std::string message;
  } cases[] = {
      {indInteger, "32768", "Значение \"32768\" вне допустимого диапазона для поля."},
      {indInteger, "-32769", "Значение \"-32769\" вне допустимого диапазона для поля."},
      {indWord, "-1", "Значение \"-1\" вне допустимого диапазона для поля."},
      {indByte, "256", "Значение \"256\" вне допустимого диапазона для поля."},
      {indShortInt, "128", "Значение \"128\" вне допустимого диапазона для поля."},
      {indLongInt, "2147483648", "Значение \"2147483648\" вне допустимого диапазона для поля."},
      {indLongInt, "12a", "\"12a\" не является правильным целым числом."},
      {indLargeInt, "99999999999999999999",
       "\"99999999999999999999\" не является правильным "
       "целым числом."},
      {indSingle, "1E39", "Значение \"1E39\" вне допустимого диапазона для поля."},
      {indReal, "1E39", "Значение \"1E39\" вне допустимого диапазона для поля."},
      {indDouble, "1E400", "\"1E400\" не является правильным числом с плавающей точкой."},
      {indComp, "1E19", "Значение \"1E19\" вне допустимого диапазона для поля."},
      {indDouble, "x", "\"x\" не является правильным числом с плавающей точкой."},
      {indBoolean, "yes", "\"yes\" не является правильным логическим значением."},
      {indDate, "31.02.2024", "\"31.02.2024\" не является правильной датой."},
      {indTime, "25:00:00", "\"25:00:00\" не является правильным временем."},
      {indBcd, "1.2.3", "\"1.2.3\" не является правильным значением BCD."},
      {indBcd, "1E5", "\"1E5\" не является правильным значением BCD."},
      {indBcd, std::string(65, '9'),
       "\"" + std::string(65, '9') + "\" не является правильным значением BCD."},
  };
  for (const Case& c : cases) {
    Owned<TDataTypeSpec> spec = Spec(c.type);
    char buf[64] = {};
    try {
      StrToNative(c.text, spec.get(), buf);
      ADD_FAILURE() << c.text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Undecodable hexadecimal and code texts break a contract.
  char buf[8] = {};
  EXPECT_THROW(StrToNative("0G", Spec(indBinary, 4).get(), buf), ESContractViolated);
  EXPECT_THROW(StrToNative("0A0", Spec(indBinary, 4).get(), buf), ESContractViolated);
  EXPECT_THROW(StrToNative("1.x", Spec(indCode, 3).get(), buf), ESContractViolated);
}

// The type id with its high bit set, as some stored descriptions carry it.
class HighBitWordSpec : public TDataTypeSpec {
 public:
  HighBitWordSpec() { SetTypeId(indWord); }
  DataType GetTypeId() override { return static_cast<DataType>(indWord | 0x80); }
};

class UnknownSpec : public TDataTypeSpec {
 public:
  DataType GetTypeId() override { return static_cast<DataType>(27); }
};

TEST(NativeStr, TypeIds) {
  Owned<HighBitWordSpec> word = MakeOwned<HighBitWordSpec>();
  char buf[4] = {};
  StrToNative("258", word.get(), buf);
  EXPECT_EQ(BinaryToStr(buf, 2), "0201");
  EXPECT_EQ(NativeToStr(word.get(), buf), "258");

  Owned<TDataTypeSpec> none = Spec(indNone);
  Owned<UnknownSpec> unknown = MakeOwned<UnknownSpec>();
  struct Case {
    IDataTypeSpec* spec;
    bool toText;
    const char* message;
  } cases[] = {
      {none.get(), false,
       "Попытка преобразования из строки значения неподдерживаемого типа indNone."},
      {none.get(), true,
       "Попытка преобразования в строку значения неподдерживаемого типа indNone."},
      {unknown.get(), false,
       "Попытка преобразования из строки значения неподдерживаемого типа 27."},
  };
  for (const Case& c : cases) {
    try {
      if (c.toText) {
        NativeToStr(c.spec, buf);
      } else {
        StrToNative("1", c.spec, buf);
      }
      ADD_FAILURE() << c.message;
    } catch (const ENativeStrConversion_UnsupportedType& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(NativeStr, DamagedStoredValues) {
  // A short-string length beyond the field reads only the field.
  Owned<TDataTypeSpec> str = Spec(indStr, 3);
  const char damaged[] =
      "\xC8"
      "abc";
  EXPECT_EQ(NativeToStr(str.get(), damaged), "abc");
  // BCD records that are no number.
  Owned<TDataTypeSpec> bcd = Spec(indBcd);
  for (const std::string& hex :
       {Bcd34("0100A0"), Bcd34("410000"), Bcd34("000000"), Bcd34("02031200"), Bcd34("021A1200")}) {
    std::vector<char> bytes(34);
    ASSERT_TRUE(StrToBinary(hex, bytes.data()));
    EXPECT_THROW(NativeToStr(bcd.get(), bytes.data()), EConvertError) << hex;
  }
  // Every byte pattern of a short record either reads or raises cleanly.
  for (int b0 = 0; b0 < 256; b0 += 5) {
    for (int b1 = 0; b1 < 256; b1 += 3) {
      TBcd r;
      r.Precision = uint8_t(b0);
      r.SignSpecialPlaces = uint8_t(b1);
      r.Fraction[0] = uint8_t(b0 ^ b1);
      try {
        StrToBcd(BcdToStr(r));
      } catch (const EConvertError&) {
      }
    }
  }
}

TEST(Bcd, NumbersAndBack) {
  EXPECT_EQ(BcdToInt64(Int64ToBcd(-9223372036854775807 - 1)), -9223372036854775807 - 1);
  EXPECT_EQ(BcdToStr(Int64ToBcd(1000)), "1000");
  EXPECT_EQ(BcdToExtended(StrToBcd("-0.125")), -0.125);
  EXPECT_EQ(BcdToStr(ExtendedToBcd(2.6)), "2.6");
  EXPECT_EQ(BcdToStr(StrToBcd("-0.000")), "0");
  EXPECT_EQ(BcdToStr(StrToBcd(",5")), "0.5");
  EXPECT_THROW(ExtendedToBcd(1e20), EConvertError);  // "1E20" has an exponent
  EXPECT_THROW(BcdToInt64(StrToBcd("1.5")), EConvertError);
}

}  // namespace
