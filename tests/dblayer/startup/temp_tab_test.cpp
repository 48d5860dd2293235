/*
 * Exercises temporary tables from the choice of a free name to the deletion of their files. The
 * tests work on an in-memory database listed in PDBApp, and Start installs the engine only where a
 * test needs it, since the station's temp folder is not known without it. Tables and fields draw
 * their names from the same kind of letter counter, so each expected name follows from what
 * already occupies the schema or the folder.
 */
#include "dblayer/startup/temp_tab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/error_text.h"

namespace fs = std::filesystem;

namespace {

// The last letter advances first, and a Z turns into A and carries to its left: AZZ becomes BAA.
// When the first letter would have to carry too, as in ZZZ, the result is empty, which tells a
// caller that the names have run out.
TEST(TempTab, NamesCountLikeAnOdometer) {
  const struct {
    const char* name;
    const char* next;
  } cases[] = {{"AAAAAAAA", "AAAAAAAB"},
               {"AAAAAAAZ", "AAAAAABA"},
               {"AZ", "BA"},
               {"AZZ", "BAA"},
               {"ZZZ", ""},
               {"Y", "Z"}};
  for (const auto& c : cases) EXPECT_EQ(NextOdometerName(c.name), c.next) << c.name;
}

// A station with the engine started and a database of the test schema in
// the data layer's list of open databases.
class TempTables : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::Schema s = dbtest::MakeSchema();
    s.def->PutDataBasePath(station_.Db());
    db_ = new dbtest::tMemSubd(s.def.release());
    PDBApp->Insert(db_);
  }
  void Start() {
    ksInstall(station_.Kst());
    ASSERT_TRUE(IsKsInstalled());
  }
  // Some tests never call Start, so the engine is taken down only if it is running.
  void TearDown() override {
    if (IsKsInstalled()) ksUnInstall();
  }
  TSchemaDef* Schema() const { return db_->Schema(); }

  // station_ is built from dir_.path(), so dir_ must stay declared before it; the folder then also
  // outlives the station.
  TempDir dir_;
  dbtest::EngineStation station_{dir_.path(), "ST1"};
  dbtest::tMemSubd* db_ = nullptr;
};

TEST_F(TempTables, AFreeNameSkipsTablesOfTheSchemaAndLeftoverFiles) {
  const std::string folder = dir_ / "tmp";
  fs::create_directories(folder);
  TSubSchema* taken = nullptr;
  CreateSubSchema(taken, Schema(), "$AAAAAAA", "", "");
  // A data file left from an earlier run; the engine's names ignore case.
  std::ofstream(folder + "/$aaaaaab.kdt") << "x";
  // $AAAAAAA is taken by the schema and $AAAAAAB by the file, so the third name is the first free
  // one, with or without a slash after the folder.
  EXPECT_EQ(NewSubNameEx(db_, folder), "$AAAAAAC");
  EXPECT_EQ(NewSubNameEx(db_, folder + "/"), "$AAAAAAC");
  EXPECT_EQ(NewSubNameEx(nullptr, folder), "");
}

TEST_F(TempTables, WithoutTheStationsTempFolderNothingIsCreated) {
  // Counted before the failing calls, to show below that they leave no half-made table in the
  // schema.
  const int tables = Schema()->GetSubSchemasNumber();
  EXPECT_EQ(ErrorText<EError>([&] { CreateTempSubSchemaEx(db_); }),
            "Временная папка станции не определена: ядро СУБД не запущено. Временная таблица "
            "не создана.");
  EXPECT_THROW(NewSubNameEx(db_, ""), EError);
  EXPECT_EQ(Schema()->GetSubSchemasNumber(), tables);
  EXPECT_EQ(CreateTempSubSchemaEx(nullptr), nullptr);
}

TEST_F(TempTables, FieldsTakeTheFirstFreeNameAndTheirSize) {
  Start();
  TSubSchema* table = CreateTempSubSchemaEx(db_);
  ASSERT_NE(table, nullptr);
  dbtest::AddSchemaField(Schema(), new tpSchemaField(Schema()), "AAAAAAAA", "", indByte, 3);
  dbtest::AddSchemaField(Schema(), new tpSchemaField(Schema()), "AAAAAAAB", "", indByte, 3);
  // The two fields above belong to the schema and not to this table, yet they block their names;
  // the table itself therefore has one field below.
  EXPECT_EQ(AddTempField(table, "ИМЯ", "Имя гостя", indStr, 40, 0, kSfCanEdit), "AAAAAAAC");
  tpSchemaField* field = Schema()->FindFieldAddr("AAAAAAAC");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetFieldSize(), 40);
  EXPECT_EQ(field->GetCharLength(), 40);
  ASSERT_EQ(table->GetFieldsNumber(), 1);
  tpSubSchemaField* sub = table->get_SubSchemaField(0);
  EXPECT_EQ(sub->get_SchemaField(), field);
  EXPECT_EQ(sub->GetAliasName(), "ИМЯ");
  EXPECT_EQ(sub->GetFieldFlag() & kSfCanEdit, kSfCanEdit);
  EXPECT_EQ(AddTempField(table, "", "", indDouble, 12, 0, 0), "AAAAAAAD");
  EXPECT_NE(dynamic_cast<TpSchemaRealField*>(Schema()->FindFieldAddr("AAAAAAAD")), nullptr);
  EXPECT_EQ(AddTempField(nullptr, "", "", indByte, 3, 0, 0), "");

  DropSchemaFieldEx(db_, "AAAAAAAB");
  EXPECT_EQ(Schema()->FindFieldAddr("AAAAAAAB"), nullptr);
  // An unknown name and a null database are both accepted quietly.
  DropSchemaFieldEx(db_, "НЕТ");
  DropSchemaFieldEx(nullptr, "AAAAAAAA");
  DropSubSchema(table, false);
}

TEST_F(TempTables, TablesLiveInTheStationsTempFolderAndDropWithOrWithoutFiles) {
  Start();
  std::string temp;
  ksTempPath(temp);
  TSubSchema* first = CreateTempSubSchemaEx(db_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetSubSchemaName(), "$AAAAAAA");
  EXPECT_EQ(first->GetSubSchemaTitle(), "$AAAAAAA");
  EXPECT_EQ(first->GetSubSchemaPath(), temp);
  EXPECT_EQ(first->StoredModeOpen(), 3);
  EXPECT_EQ(Schema()->FindSubSchemaAddr("$AAAAAAA"), first);
  AddTempField(first, "", "", indLongInt, 11, 0, 0);
  ASSERT_EQ(CreateTable(true, first), 0);
  const std::string files = SubSchFullName(true, first);
  EXPECT_EQ(files, temp + "$AAAAAAA");
  EXPECT_TRUE(ExistTable(true, first));

  DropSubSchema(first, false);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(Schema()->FindSubSchemaAddr("$AAAAAAA"), nullptr);
  EXPECT_TRUE(fs::exists(files + ".KSB"));

  // The files left behind keep their name taken.
  TSubSchema* second = CreateTempSubSchemaEx(db_);
  EXPECT_EQ(second->GetSubSchemaName(), "$AAAAAAB");
  // Taking over the first table's name makes the drop below delete the files which that table left
  // behind.
  second->PutSubSchemaName("$AAAAAAA");
  DropSubSchema(second, true);
  EXPECT_EQ(second, nullptr);
  EXPECT_FALSE(fs::exists(files + ".KSB"));
  EXPECT_FALSE(fs::exists(files + ".KDT"));
  // second is already null here, and a repeated drop must do no harm.
  DropSubSchema(second, true);
}

}  // namespace
