/*
 * Checks the helpers that find fields and describe them, working on the demo schema extended in
 * SetUp. Names are looked up plain, qualified by table, in Russian and in Latin; other helpers
 * search by data type or recognise a code table. The fixture is rebuilt for each test, and its
 * table pointers are borrowed from the schema. Try functions report a miss as false, while the
 * raising forms and contract checks are tested with exceptions.
 */
#include "descriptions/schema/schema_utils.h"

#include <gtest/gtest.h>

#include "tests/descriptions/schema/kst_test_util.h"

namespace {

using ksttest::demo::AddField;
using ksttest::demo::AddTable;
using ksttest::demo::Use;

// The demo database with Latin names on GUESTS and a code table of rooms
// with two unique codes, its mark "СБК" and no meaningful text field.
class SchemaUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    schema = ksttest::BuildDemoSchema();
    TSchemaDef* d = schema.get();
    guests = d->FindSubSchemaAddr("GUESTS");
    guests->get_SubSchemaField(1)->PutLatinName("LAST_NAME");
    // A real field gets the Latin name ROWID, so the later refusal to find it cannot be explained
    // by the name being absent.
    guests->get_SubSchemaField(2)->PutLatinName("ROWID");
    auto* code = static_cast<TpSchemaSpecField*>(
        AddField(d, new TpSchemaSpecField(d), "НОМЕР", "Номер", indCode, 2, kVisLeft));
    code->PutCharacteristic(2);
    auto* group = static_cast<TpSchemaSpecField*>(
        AddField(d, new TpSchemaSpecField(d), "ГРУППА", "Группа", indCode, 2, kVisLeft));
    group->PutCharacteristic(2);
    AddField(d, new tpSchemaField(d), "СБК", "Признак", indInteger, 2, kVisLeft);
    rooms = AddTable(d, "ROOMS", "Номера", kSubKindCodifier);
    // The order of these calls matters: НОМЕР comes before ГРУППА, so the search by type ends at
    // ГРУППА while the code table information takes НОМЕР.
    Use(rooms, d->FindFieldAddr("СБК"), kSfData);
    Use(rooms, code, kSfUnique);
    Use(rooms, group, kSfUnique);
    Use(rooms, d->FindFieldAddr("НАИМЕН"), kSfData);  // not meaningful
  }
  Owned<TSchemaDef> schema;
  // Borrowed from schema and valid only as long as it lives.
  TSubSchema* guests = nullptr;
  TSubSchema* rooms = nullptr;
};

TEST_F(SchemaUtils, FieldsByQualifiedAndPlainNames) {
  ComPtr<IFieldSpec> f;
  struct Case {
    ITableSpec* table;
    const char* text;
    const char* field;  // nullptr: not found
  } cases[] = {
      {guests, "ФАМИЛИЯ", "ФАМИЛИЯ"},         {guests, "[VISITS:1].НОЧЕЙ", "НОЧЕЙ"},
      {nullptr, "[ROOMS].НОМЕР", "НОМЕР"},    {guests, "НОЧЕЙ", nullptr},
      {nullptr, "ФАМИЛИЯ", nullptr},  // no table and no alias
      {guests, "[NOWHERE].ФАМИЛИЯ", nullptr},
  };
  for (const Case& c : cases) {
    // Cleared so that a field found by the preceding case cannot pass for this one's result.
    f = nullptr;
    bool found = TryGetFieldSpecByFieldName(schema.get(), c.table, c.text, f);
    // A qualifier overrides the table passed in: with GUESTS given, [VISITS:1].НОЧЕЙ is found in
    // VISITS, but plain НОЧЕЙ is not found.
    EXPECT_EQ(found, c.field != nullptr) << c.text;
    if (found) {
      EXPECT_EQ(f->GetFieldName(), c.field) << c.text;
    }
  }
  EXPECT_TRUE(TryGetFieldSpecByFieldName(schema.get(), "VISITS", "НОЧЕЙ", f));
  EXPECT_FALSE(TryGetFieldSpecByFieldName(schema.get(), "NOWHERE", "НОЧЕЙ", f));
  EXPECT_TRUE(TryGetFieldSpecByFieldName(guests, "ИМЯ", f));
  // A missing schema is a broken contract, not a failed search.
  EXPECT_THROW(TryGetFieldSpecByQualifiedName(nullptr, {"GUESTS", "ИМЯ"}, f), ESContractViolated);
}

TEST_F(SchemaUtils, LatinAndRussianNames) {
  ComPtr<IFieldSpec> f;
  EXPECT_TRUE(TryGetFieldSpecByLatinFieldName(guests, "LAST_NAME", f));
  EXPECT_EQ(f->GetFieldName(), "ФАМИЛИЯ");
  EXPECT_FALSE(TryGetFieldSpecByLatinFieldName(guests, "ROWID", f));  // never a field
  // Latin field names are matched with regard to case.
  EXPECT_FALSE(TryGetFieldSpecByLatinFieldName(guests, "last_name", f));
  EXPECT_FALSE(TryGetFieldSpecByLatinFieldName(nullptr, "LAST_NAME", f));
  std::string text;
  EXPECT_TRUE(TryGetLatinFieldNameByTableSpec(guests, "[GUESTS:1].ФАМИЛИЯ", text));
  // Only the field part is translated; the table and its alias number stay as written.
  EXPECT_EQ(text, "[GUESTS:1].LAST_NAME");
  EXPECT_TRUE(TryGetRussianFieldNameByTableSpec(guests, "LAST_NAME", text));
  EXPECT_EQ(text, "ФАМИЛИЯ");
  EXPECT_EQ(GetLatinFieldNameByRussianName(guests, "ФАМИЛИЯ", true), "GUESTS.LAST_NAME");
  EXPECT_EQ(GetLatinFieldNameByRussianName(guests, "ФАМИЛИЯ", false), "LAST_NAME");
  // This form reports an unknown field by an empty string, even when the table name was asked for.
  EXPECT_EQ(GetLatinFieldNameByRussianName(guests, "НЕТ", true), "");
  // The table is found although its case differs, unlike the Latin field name above.
  EXPECT_TRUE(TryGetLatinFieldNameByRussianName(schema.get(), "guests", "ФАМИЛИЯ", true, text));
  EXPECT_EQ(text, "guests.LAST_NAME");  // the table name as passed in
  EXPECT_FALSE(TryGetLatinFieldNameByRussianName(schema.get(), "NOWHERE", "ФАМИЛИЯ", true, text));
}

TEST_F(SchemaUtils, FieldsByTypeAndDescriptions) {
  ComPtr<IFieldSpec> f;
  EXPECT_TRUE(TryGetFieldSpecByType(rooms, indCode, f));
  EXPECT_EQ(f->GetFieldName(), "ГРУППА");  // the last of two
  EXPECT_FALSE(TryGetFieldSpecByType(rooms, indDate, f));
  try {
    GetFieldSpecByType(rooms, indDate);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), std::string("Поле типа ") + DataTypeToString[indDate] +
                                         " не найдено в таблице ROOMS");
  }
  // indNone is refused as an argument before it can count as a type that was not found.
  EXPECT_THROW(GetFieldSpecByType(rooms, indNone), ESContractViolated);

  ComPtr<IFieldSpec> document;
  ASSERT_TRUE(guests->TryGetFieldSpecByName("ДОКУМЕНТ", document));
  // The stored title contains an ampersand, which is left out here and kept by the call below.
  EXPECT_EQ(GetFieldDescription(document.get(), false), "Документ гостя");
  EXPECT_EQ(GetDisplayFieldName(document.get(), true), "Документ &гостя");
  ComPtr<IFieldSpec> name;
  ASSERT_TRUE(guests->TryGetFieldSpecByName("ИМЯ", name));
  EXPECT_EQ(GetFieldDescription(name.get(), false), "Имя");
}

TEST_F(SchemaUtils, CodeTables) {
  TCodeTableInfo info;
  ASSERT_TRUE(TryGetCodeTableInfo(rooms, info));
  EXPECT_EQ(info.CodeField->GetFieldName(), "НОМЕР");
  // Without a meaningful text field the code field serves as the name too, so a caller still gets
  // something to show.
  EXPECT_EQ(info.NameField->GetFieldName(), "НОМЕР");  // no meaningful text field
  EXPECT_EQ(info.MarkField->GetFieldName(), "СБК");
  EXPECT_FALSE(TryGetCodeTableInfo(guests, info));
  // info was filled from ROOMS just before, so this shows that a failed call clears it and leaves
  // no stale fields.
  EXPECT_FALSE(info.CodeField);
}

}  // namespace
