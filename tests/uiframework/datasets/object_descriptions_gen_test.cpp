#include "uiframework/datasets/object_descriptions_gen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/descriptions/schema/schema_test_util.h"
#include "tests/support/sqlite_test_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/data_defaults.h"
#include "uiframework/datasets/object_descriptions.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Guests live in towns, towns lie in regions, and a region names its
// capital town: the meaning fields run in a circle TOWN -> REGION -> TOWN.
// A town also has a meaning field named like the guest's key field.
class ObjectDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTableSpec* guest = schema_.AddTable("GUEST");
    Field(guest, "CODE", indStr, true, false);
    Field(guest, "SURNAME", indStr, false, true);
    Field(guest, "GIVEN", indStr, false, true);
    Field(guest, "TOWN_ID", indLongInt, false, true);
    Field(guest, "NOTE", indStr, false, false);
    TTableSpec* town = schema_.AddTable("TOWN");
    Field(town, "TOWN_ID", indLongInt, true, false);
    Field(town, "TOWN_NAME", indStr, false, true);
    Field(town, "REGION_ID", indLongInt, false, true);
    Field(town, "TOWN_CODE", indStr, false, true)->AlternateName = "CODE";
    TTableSpec* region = schema_.AddTable("REGION");
    Field(region, "REGION_ID", indLongInt, true, false);
    Field(region, "REGION_NAME", indStr, false, true);
    Field(region, "TOWN_ID", indLongInt, false, true);
    TTableSpec* plain = schema_.AddTable("PLAIN");
    Field(plain, "ID", indLongInt, true, false);
    Field(plain, "NOTE", indStr, false, false);

    ExecSQLite(db_,
               "create table GUEST (CODE text primary key, SURNAME text, GIVEN text, TOWN_ID int,"
               " NOTE text);"
               "create table TOWN (TOWN_ID int primary key, TOWN_NAME text, REGION_ID int,"
               " TOWN_CODE text);"
               "create table REGION (REGION_ID int primary key, REGION_NAME text, TOWN_ID int);"
               "create table PLAIN (ID int primary key, NOTE text);"
               "insert into GUEST values ('O''Brien-1', 'O''Brien', 'Шон', 7, 'не показывать');"
               "insert into GUEST values ('Петров', 'Петров', '  ', null, null);"
               "insert into TOWN values (7, 'Дублин', 3, 'КОД ГОРОДА');"
               "insert into REGION values (3, 'Ленстер', 7);"
               "insert into PLAIN values (1, 'x');");
  }
  // The column of a field is its name.
  static TCustomizedFieldSpec* Field(TTableSpec* table, const std::string& name, DataType type,
                                     bool key, bool mean) {
    TCustomizedFieldSpec* f = SchemaOfSpecs::AddField(table, name, key);
    TDataTypeSpec* spec = CreateDataTypeSpecByDataType(type);
    spec->SetTypeId(type);
    f->set_DataTypeSpec(spec);
    f->LatinName = name;
    f->IsMean = mean;
    return f;
  }
  std::string Describe(const std::string& table, const std::string& key, const Variant& value,
                       bool expectFound = true) {
    std::string text = "old";
    EXPECT_EQ(GenerateObjectDescription(&connection_, table, key, value, text), expectFound);
    return text;
  }

  TempDir dir_;
  TSQLiteConnection db_{dir_ / "objects.db", false};
  SchemaOfSpecs schema_;
  TSQLiteTestConnection connection_{&db_, &schema_};
};

TEST_F(ObjectDescriptionTest, MeaningFieldsThroughReferencesInOneQuery) {
  // The key has apostrophes: it is bound, never cut out of a literal.
  EXPECT_EQ(Describe("GUEST", "CODE", "O'Brien-1"), "O'Brien Шон Дублин Ленстер");
  // Blank and missing texts leave nothing of their own.
  EXPECT_EQ(Describe("GUEST", "CODE", "Петров"), "Петров ");
  EXPECT_EQ(Describe("GUEST", "CODE", "nobody' or '1'='1", false), "");
  EXPECT_EQ(Describe("TOWN", "TOWN_ID", 7), "Дублин Ленстер КОД ГОРОДА");
}

TEST_F(ObjectDescriptionTest, QueryJoinsEachReferenceOnceAndEndsCircles) {
  ComPtr<ITableSpec> guest;
  ASSERT_TRUE(schema_.TryGetTableSpecByName("GUEST", guest));
  const std::string sql = BuildObjectDescriptionQuery(&connection_, guest.get(), "CODE");
  EXPECT_EQ(sql,
            "SELECT \"GUEST\".\"SURNAME\" \"[GUEST].SURNAME\",\r\n"
            "\"GUEST\".\"GIVEN\" \"[GUEST].GIVEN\",\r\n"
            "\"TOWN:1\".\"TOWN_NAME\" \"[TOWN:1].TOWN_NAME\",\r\n"
            "\"REGION:2\".\"REGION_NAME\" \"[REGION:2].REGION_NAME\"\r\n"
            "FROM \"GUEST\" \"GUEST\" "
            "LEFT JOIN \"TOWN\" \"TOWN:1\" ON \"GUEST\".\"TOWN_ID\" = \"TOWN:1\".\"TOWN_ID\"\r\n"
            "LEFT JOIN \"REGION\" \"REGION:2\" ON \"TOWN:1\".\"REGION_ID\" = "
            "\"REGION:2\".\"REGION_ID\"\r\n"
            "\r\n"
            "WHERE \"GUEST\".\"CODE\" = :param");
  EXPECT_EQ(Occurrences(sql, "JOIN \"TOWN\""), 1u);
  EXPECT_EQ(Occurrences(sql, "CODE\" \""), 0u);  // the key field is never selected
}

TEST_F(ObjectDescriptionTest, TableWithoutMeaningFields) {
  ComPtr<ITableSpec> plain;
  ASSERT_TRUE(schema_.TryGetTableSpecByName("PLAIN", plain));
  EXPECT_EQ(BuildObjectDescriptionQuery(&connection_, plain.get(), "ID"),
            "SELECT 1 G4IBVD1BW\r\nFROM \"PLAIN\" \"PLAIN\"\r\nWHERE \"PLAIN\".\"ID\" = :param");
  EXPECT_EQ(Describe("PLAIN", "ID", 1), "");
  EXPECT_EQ(Describe("PLAIN", "ID", 2, false), "");
}

TEST_F(ObjectDescriptionTest, UnknownTablesAndKeysRaise) {
  std::string text;
  EXPECT_THROW(GenerateObjectDescription(&connection_, "NOPE", "ID", 1, text), EError);
  EXPECT_THROW(GenerateObjectDescription(&connection_, "PLAIN", "NOPE", 1, text), EError);
}

// The framework's default description on a connection with SQL support is
// the generated one.
TEST_F(ObjectDescriptionTest, TheDefaultDescriptionIsTheGeneratedOne) {
  InstallObjectDescriptionDefault(true);
  std::string text;
  EXPECT_TRUE(TryGetObjectDescription(&connection_, "GUEST", "CODE", text, Variant("O'Brien-1")));
  EXPECT_EQ(text, "O'Brien Шон Дублин Ленстер");
  EXPECT_FALSE(TryGetObjectDescription(&connection_, "GUEST", "CODE", text, Variant("nobody")));
  InstallObjectDescriptionDefault(false);
}

}  // namespace
