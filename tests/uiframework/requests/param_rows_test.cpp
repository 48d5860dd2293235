/*
 * Checks the conversion of designer rows into the fields of a parameter record by
 * BuildParamRecord, and back into rows by RowFromField. A row names its data type by display text,
 * so the type name functions are checked first. The expected field properties are then compared
 * one by one, and defaults are sent through both directions as text.
 */
#include "uiframework/requests/param_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dblayer/records/db_utils.h"
#include "dblayer/records/mem_record.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/schema_def.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;

// The type is kept as its display name, so a type without one, such as indMemo, would leave it
// empty.
tParamRow Row(const char* name, int type, int32_t length, const char* templ = "") {
  tParamRow row;
  row.Name = name;
  row.Title = std::string("Параметр ") + name;
  row.Template = templ;
  row.Type = DataTypeToStr(type);
  row.Length = length;
  return row;
}

TEST(ParamRows, TypeNames) {
  // Bit 0x80 does not affect the name: indDate with it set is still a date.
  EXPECT_EQ(DataTypeToStr(indDate | 0x80), "Дата");
  EXPECT_EQ(DataTypeToStr(indMemo), "");
  EXPECT_EQ(StrToDataType(""), 0);
  EXPECT_EQ(StrToDataType("Число в двоично-десятичном формате"), indBcd);
  EXPECT_EQ(StrToDataType("Код"), indCode);
  EXPECT_EQ(ErrorText([] { StrToDataType("Текст"); }), "Неизвестный тип - \"Текст\".");
  EXPECT_EQ(BuildParamRecord({}, "Пусто", nullptr), nullptr);
}

class ParamRowsTest : public ::testing::Test {
 protected:
  TSchemaDef* Schema() { return static_cast<TSchemaDef*>(db_.e.db->Schema()); }
  RequestDb db_;
};

TEST_F(ParamRowsTest, FieldsFromRows) {
  // A date has a fixed width, so the 99 is ignored and the field shows 10.
  tParamRow date = Row("ДАТА", indDate, 99);
  tParamRow text = Row("ИМЯ", indASCII, 25);
  text.Required = true;
  // Four levels of three digits with three dots between them make 4 * 3 + 3 = 15 characters, the
  // full size expected below.
  tParamRow code = Row("КОД", indCode, 4);
  code.Hidden = true;
  tParamRow id = Row("ИД", indRecordId, 8);
  // For a floating type the length is the number of decimals, so the 2 comes back both as the
  // shown width and from GetFieldDecimals.
  tParamRow real = Row("СУММА", indDouble, 2);
  real.ShowKeyEditor = true;
  tParamRow category = Row("КАТЕГ", indCode, 3, "КАТ");
  category.AutoSet = true;
  std::unique_ptr<tMemRecord> record(
      BuildParamRecord({date, text, code, id, real, category}, "Параметры запроса", Schema()));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->DataName(), "Параметры запроса");
  ASSERT_EQ(record->FieldNum(), 6);

  struct Expect {
    int32_t length;  // as the designer shows it
    // 0 means that the full size is not compared, as for the template field.
    uint8_t fullSize;
    FieldInfoType info;
    // A row without options gives kParamEdit and kParamNoKeyEdit. Hidden takes away the first,
    // ShowKeyEditor the second, and Required adds both kParamMustInput and kParamValue.
    int32_t bits;
  } expected[] = {
      {10, 10, {}, kParamEdit | kParamNoKeyEdit},
      {25, 25, {}, kParamEdit | kParamNoKeyEdit | kParamMustInput | kParamValue},
      {4, 15, {4, 3}, kParamNoKeyEdit},
      {8, static_cast<uint8_t>(TKeyWithID::MaxStrWidth(8, 12)), {5, 12}, kParamEdit | kParamNoKeyEdit},
      {2, static_cast<uint8_t>(LenStrArray[indDouble]), {}, kParamEdit},
      {3, 0, {3, 1}, kParamTemplate | kParamEdit | kParamNoKeyEdit | kParamAutoSet},
  };
  // Record fields count from 1 and the expected table from 0.
  for (int16_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(record->FieldName(n));
    const Expect& e = expected[n - 1];
    tRFDescr descr;
    GetRFDescr(record.get(), n, descr);
    EXPECT_EQ(descr.Width, e.length);
    if (e.fullSize != 0) EXPECT_EQ(record->FullSize(n), e.fullSize);
    FieldInfoType info;
    record->FieldInfo(n, info);
    EXPECT_EQ(info.Size, e.info.Size);
    EXPECT_EQ(info.Characteristic, e.info.Characteristic);
    EXPECT_EQ(record->FieldSpecific(n), e.bits);
  }
  EXPECT_EQ(record->GetFieldDecimals(5), 2) << "a floating parameter keeps its decimals";
  // The field of a template is named after it and answers to its alias.
  EXPECT_EQ(record->FieldSelfName(6), "КАТ");
  EXPECT_EQ(record->FieldName(6), "КАТЕГ");
  EXPECT_EQ(record->FieldFromName("КАТЕГ"), 6);

  // Rows back from the record.
  tParamRow back = RowFromField(record.get(), 2);
  EXPECT_EQ(back.Name, "ИМЯ");
  EXPECT_EQ(back.Title, "Параметр ИМЯ");
  EXPECT_EQ(back.Type, "Строка");
  EXPECT_EQ(back.Length, 25);
  EXPECT_TRUE(back.Required);
  EXPECT_FALSE(back.Hidden);
  EXPECT_FALSE(back.ShowKeyEditor);
  EXPECT_TRUE(RowFromField(record.get(), 3).Hidden);
  EXPECT_TRUE(RowFromField(record.get(), 5).ShowKeyEditor);
  EXPECT_EQ(RowFromField(record.get(), 6).Template, "КАТ");
  EXPECT_TRUE(RowFromField(record.get(), 6).AutoSet);
}

TEST_F(ParamRowsTest, DefaultsTravelAsTextAndLongOnesStayWhole) {
  tParamRow date = Row("ДАТА", indDate, 10);
  date.Default = "05/03/2026";
  tParamRow number = Row("ЧИСЛО", indLongInt, 0);
  number.Default = "-42";
  tParamRow name = Row("ИМЯ", indASCII, 20);
  name.Default = "Иванов";
  tParamRow wide = Row("ДЛИННЫЙ", indASCII, 400);
  // This makes 300 bytes in a field of 400, so a cut at 256 would lose the last 44 and fail the
  // comparison below.
  wide.Default = std::string(150, 'a') + std::string(150, 'б');
  std::unique_ptr<tMemRecord> record(
      BuildParamRecord({date, number, name, wide}, "Параметры", Schema()));
  EXPECT_EQ(RowFromField(record.get(), 1).Default, "05/03/2026");
  EXPECT_EQ(RowFromField(record.get(), 2).Default, "-42");
  EXPECT_EQ(RowFromField(record.get(), 3).Default, "Иванов");
  EXPECT_EQ(RowFromField(record.get(), 4).Default, wide.Default) << "no cut at 256";
}

}  // namespace
