#include "dblayer/requests/mdbapi_conv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/records/schema_record.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/support/fixed_bytes.h"

namespace {

using mdbapi::ConvDataTypeValue;
using mdbapi::ReCreateRec;

std::string Z(const std::string& text) { return text + std::string(1, '\0'); }

TEST(ConvDataTypeValue, TableOfConversions) {
  struct Case {
    const char* what;
    std::string src;
    DataType srcType;
    int32_t srcLen;
    DataType dstType;
    int32_t dstLen;
    bool strict;
    bool ok;
    std::string dst;  // the bytes written (only checked when ok)
  };
  std::string date2019 = Fixed16(DMYtoDate(15, 5, 2019));
  std::string date19 = Fixed16(DMYtoDate(15, 5, 19));  // the two-digit year widened
  const std::vector<Case> cases = {
      {"300 to Byte strict", Fixed16(300), indInteger, 2, indByte, 1, true, false, ""},
      {"300 to Byte cut", Fixed16(300), indInteger, 2, indByte, 1, false, true, "\x2C"},
      {"-1 to Word strict", Fixed16(0xFFFF), indInteger, 2, indWord, 2, true, false, ""},
      {"text to LongInt", Z("-12"), indASCII, 5, indLongInt, 4, true, true, Fixed32(-12)},
      {"trailing blank to LongInt", Z("12 "), indASCII, 5, indLongInt, 4, false, false, ""},
      {"leading blank to LongInt", Z(" 12"), indASCII, 5, indLongInt, 4, false, false, ""},
      {"LongInt beyond Integer strict", Fixed32(40000), indLongInt, 4, indInteger, 2, true, false,
       ""},
      {"double truncated", Double(-3.9), indDouble, 8, indLongInt, 4, false, true, Fixed32(-3)},
      {"huge double to LargeInt", Double(1e30), indDouble, 8, indLargeInt, 8, false, false, ""},
      {"date from 8 characters", Z("15/05/19"), indASCII, 12, indDate, 2, true, true, date19},
      {"date from 10 characters", Z(" 15/05/2019"), indASCII, 12, indDate, 2, true, true, date2019},
      {"not a date", Z("15/13/2019"), indASCII, 12, indDate, 2, false, false, ""},
      {"code to date", "\x01\x02", indCode, 2, indDate, 2, false, false, ""},
      {"time short form", Z("10:30"), indASCII, 9, indTime, 4, true, true, Fixed32(37800)},
      {"time long form", Z("10:30:15"), indASCII, 9, indTime, 4, true, true, Fixed32(37815)},
      {"time above a day strict", Fixed32(86400), indLongInt, 4, indTime, 4, true, false, ""},
      {"ДА", Z("ДА"), indASCII, 4, indBoolean, 1, true, true, "\x01"},
      {"its first letter", Z("Д"), indASCII, 4, indBoolean, 1, true, true, "\x01"},
      {"lower-case word", Z("да"), indASCII, 4, indBoolean, 1, true, true, std::string(1, '\0')},
      {"empty text", Z(""), indASCII, 4, indBoolean, 1, true, true, std::string(1, '\0')},
      {"integer 2 to Boolean strict", Fixed16(2), indInteger, 2, indBoolean, 1, true, false, ""},
      {"integer 2 to Boolean", Fixed16(2), indInteger, 2, indBoolean, 1, false, true, "\x01"},
      {"code to Boolean", "\x00\x02", indCode, 2, indBoolean, 1, true, true, std::string(1, '\0')},
      {"code to code", "\x01\x02", indCode, 2, indCode, 2, false, false, ""},
      {"code text to code", Z("1.2"), indASCII, 8, indCode, 2, false, true, "\x01\x02"},
      {"code to text", "\x01\x02", indCode, 2, indASCII, 10, true, true, Z("001.002")},
      {"binary widened", "\xAB\xCD\xEF", indBinary, 3, indBinary, 5, false, true,
       std::string("\xAB\xCD\xEF\x00\x00", 5)},
      {"binary narrowed", "\xAB\xCD\xEF", indBinary, 3, indBinary, 2, false, true, "\xAB\xCD"},
      {"binary of another length strict", "\xAB\xCD\xEF", indBinary, 3, indBinary, 5, true, false,
       ""},
      {"hex text to binary", Z(" abcd "), indASCII, 8, indBinary, 3, true, true,
       std::string("\xAB\xCD\x00", 3)},
      {"hex text too long strict", Z("ABCDEF01"), indASCII, 8, indBinary, 3, true, false, ""},
      {"bad hex text", Z("XY"), indASCII, 8, indBinary, 3, false, false, ""},
      {"7 characters into 5 strict", Z("ABCDEFG"), indASCII, 9, indASCII, 5, true, false, ""},
      {"7 characters into 5", Z("ABCDEFG"), indASCII, 9, indASCII, 5, false, true, Z("ABCDE")},
      {"text to Str cut", Z("ABCDEFG"), indASCII, 9, indStr, 3, false, true,
       "\x03"
       "ABC"},
      {"Str to ASCII",
       "\x02"
       "AB",
       indStr, 5, indASCII, 5, true, true, Z("AB")},
      {"damaged Str length",
       "\xFF"
       "AB",
       indStr, 2, indASCII, 5, true, true, Z("AB")},
      {"integer to text", Fixed32(-42), indLongInt, 4, indASCII, 5, true, true, Z("-42")},
      {"float to text", Double(1.5), indDouble, 8, indStr, 10, true, true,
       "\x03"
       "1.5"},
      {"text to Char strict", Z("AB"), indASCII, 4, indChar, 1, true, false, ""},
      {"text to Char", Z("AB"), indASCII, 4, indChar, 1, false, true, "A"},
      {"text to double", Z("2,5"), indASCII, 4, indDouble, 8, true, true, Double(2.5)},
      {"text not a float", Z("2.5x"), indASCII, 5, indDouble, 8, true, false, ""},
      {"integer to Comp", Fixed16(7), indInteger, 2, indComp, 8, true, true, Fixed64(7)},
      {"period text", Z("1\x83"), indASCII, 4, indPeriod, 2, true, true, Fixed16(372)},
      {"date to LongInt", Fixed16(100), indDate, 2, indLongInt, 4, true, true, Fixed32(100)},
      {"Real is no source", std::string(6, '\0'), indReal, 6, indLongInt, 4, false, false, ""},
      {"text to record id takes nothing", Z("1"), indASCII, 4, indRecordId, 4, true, true, ""},
      {"LongInt raw into record id", Fixed32(5), indLongInt, 4, indRecordId, 6, false, true,
       Fixed32(5) + std::string(2, '\0')},
  };
  for (const Case& c : cases) {
    std::vector<char> src(c.src.begin(), c.src.end());
    src.resize(300, '\0');
    std::vector<char> dst(300, '\x5A');
    bool got = ConvDataTypeValue(src.data(), c.srcType, c.srcLen, dst.data(), c.dstType, c.dstLen,
                                 c.strict, static_cast<int32_t>(dst.size()));
    EXPECT_EQ(got, c.ok) << c.what;
    if (got && c.ok) {
      EXPECT_EQ(std::string(dst.data(), c.dst.size()), c.dst) << c.what;
      EXPECT_EQ(dst[c.dst.size()], '\x5A') << c.what << ": wrote past the value";
    }
    if (!got) {
      EXPECT_EQ(dst, std::vector<char>(300, '\x5A')) << c.what << ": changed on false";
    }
  }
}

TEST(ConvDataTypeValue, ToBcdAndBack) {
  std::vector<char> bcd(34), back(9);
  double v = -12.5;
  ASSERT_TRUE(ConvDataTypeValue(Double(v).data(), indDouble, 8, bcd.data(), indBcd, 34, true, 34));
  EXPECT_EQ(static_cast<uint8_t>(bcd[0]), 3);  // three digits
  ASSERT_TRUE(ConvDataTypeValue(bcd.data(), indBcd, 34, back.data(), indASCII, 8, true, 9));
  EXPECT_STREQ(back.data(), "-12.5");
  bcd[2] = '\xFF';  // a nibble above 9: the record is no number
  EXPECT_FALSE(ConvDataTypeValue(bcd.data(), indBcd, 34, back.data(), indASCII, 8, false, 9));
}

// A value length that does not leave room for what the target writes (the
// field length of a text passed as its value length) is refused before a
// byte is written; the value length of the same field fits.
TEST(ConvDataTypeValue, AValueLongerThanItsFieldIsRefused) {
  const struct {
    DataType type;
    int32_t field;  // the field's stored bytes
    std::string src;
  } cases[] = {{indASCII, 6, Z("ABCDEFGH")},
               {indMemo, 6, Z("ABCDEFGH")},
               {indStr, 6, Z("ABCDEFGH")},
               {indBinary, 4, Z("ABCDEF")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    std::vector<char> dst(static_cast<size_t>(c.field) + 1, '\x5A');
    try {
      ConvDataTypeValue(c.src.data(), indASCII, 9, dst.data(), c.type, c.field, false, c.field);
      ADD_FAILURE() << "a value of the field's length was taken";
    } catch (const ESContractViolated& e) {
      EXPECT_NE(e.Message().find("Преобразование значения поля"), std::string::npos);
    }
    EXPECT_EQ(dst, std::vector<char>(dst.size(), '\x5A'));
    EXPECT_TRUE(ConvDataTypeValue(c.src.data(), indASCII, 9, dst.data(), c.type, c.field - 1, false,
                                  c.field));
    EXPECT_EQ(dst.back(), '\x5A') << "wrote past the field";
  }
  char two[2];
  EXPECT_THROW(ConvDataTypeValue(Fixed32(7).data(), indLongInt, 4, two, indLongInt, 4, false, 2),
               ESContractViolated);
}

// A record made by the requests model: names as the table description knows
// them, types of its own.
Owned<tMemRecord> ModelRecord() {
  auto r = MakeOwned<tMemRecord>(4, "Гости", "ГОСТИ");
  r->AddField(indASCII, 30, "ФАМИЛИЯ", "Фамилия гостя", "");
  r->AddField(indASCII, 6, "ЦЕНА", "Цена", "");
  r->AddField(indLongInt, 0, "ЛИШНЕЕ", "Своё поле", "");
  r->AddField(indASCII, 10, "ВИДДОК", "Вид", "");
  r->SetSpecific(1, kSpecEdit);
  r->AllocateRecord();
  r->SetAsStringByNumber(1, std::string(25, 'Ж'));
  r->SetAsStringByNumber(2, "12.25");
  r->SetAsIntegerByNumber(3, 7);
  r->SetAsStringByNumber(4, "3.1");
  return r;
}

TEST(ReCreateRec, TakesTheDescriptionAndKeepsValues) {
  dbtest::Schema s = dbtest::MakeSchema();
  tIARecord* record = ModelRecord().release();
  ReCreateRec(s.guests, record);
  Owned<tIARecord> owned(record);
  ASSERT_NE(dynamic_cast<tMemRecord*>(record), nullptr);
  ASSERT_EQ(record->FieldNum(), 4);
  EXPECT_EQ(record->DataName(), "Гости");
  EXPECT_EQ(record->DataFName(), "ГОСТИ");

  // The text takes the description's 20 characters; its NUL stays inside
  // the field's 21 bytes.
  EXPECT_EQ(record->FieldType(1), indASCII);
  EXPECT_EQ(record->FieldLen(1), 21);
  const char* name = record->GetFieldAddr(1);
  EXPECT_EQ(std::string(name, 21), std::string(20, 'Ж') + std::string(1, '\0'));
  EXPECT_EQ(record->FieldSelfName(1), "ФАМИЛИЯ");
  EXPECT_EQ(record->FieldAliasName(1), "ФАМИЛИЯ");
  EXPECT_EQ(record->FullFieldSelfName(1), "Фамилия гостя");
  EXPECT_EQ(record->FieldSpecific(1), kSpecEdit | kSpecKey);

  EXPECT_EQ(record->FieldType(2), indDouble);
  EXPECT_EQ(record->GetFieldDecimals(2), 2);
  EXPECT_DOUBLE_EQ(record->GetAsDoubleByNumber(2), 12.25);

  EXPECT_EQ(record->FieldType(3), indLongInt);  // unknown to the description
  EXPECT_EQ(record->FieldSelfName(3), "ЛИШНЕЕ");
  EXPECT_EQ(record->GetAsIntegerByNumber(3), 7);

  EXPECT_EQ(record->FieldType(4), indCode);  // found by its class name
  EXPECT_EQ(record->FieldSelfName(4), "ДОКУМЕНТ");
  EXPECT_EQ(record->FieldAliasName(4), "ВИДДОК");
  FieldInfoType info;
  record->FieldInfo(4, info);
  EXPECT_EQ(info.Size, 3);
  EXPECT_EQ(info.Characteristic, 2);
  EXPECT_EQ(std::string(record->GetFieldAddr(4), 3), std::string("\x03\x01\x00", 3));
}

TEST(ReCreateRec, LeavesOtherRecordsAlone) {
  dbtest::Schema s = dbtest::MakeSchema();
  auto table = MakeOwned<tSRecord>(s.kinds);
  tIARecord* record = table.get();
  ReCreateRec(s.guests, record);
  EXPECT_EQ(record, table.get());
  tIARecord* none = nullptr;
  ReCreateRec(s.guests, none);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
