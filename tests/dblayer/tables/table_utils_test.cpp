#include "dblayer/records/table_utils.h"

#include <gtest/gtest.h>

#include "dblayer/records/linked_tables.h"
#include "dblayer/tables/sim_table.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/error_text.h"

namespace {

using dbtest::EngineDb;

struct Filled {
  EngineDb e;
  Filled() {
    tTabSelect* main = e.Table("MAIN");
    for (int i = 1; i <= 4; ++i) EngineDb::Add(main, {{"ID", i * 10}}, {{"NAME", ("M" + std::to_string(i)).c_str()}});
    FreeObject(main);
  }
};

TEST(TableUtils, PositionsAndLogicOfSelections) {
  Filled f;
  tTabSelect* main = f.e.Table("MAIN");
  for (int32_t position : {0, -1, 5}) EXPECT_EQ(posLogToPhys(main, position), -1) << position;
  EXPECT_EQ(posLogToPhys(main, 2), 2);
  EXPECT_EQ(posPhysToLog(main, 3), 3);
  TAKsTable* none = nullptr;
  resSUB(main, main, none);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->tItemNum(), 0);
  EXPECT_TRUE(none->NoUpdateSignal);  // prepared for change
  TAKsTable* all = nullptr;
  resOR(main, none, all);
  EXPECT_EQ(all->tItemNum(), 4);
  EXPECT_THROW(resAND(main, nullptr, all), EDBException);
  EXPECT_EQ(all, nullptr);
  // Only the two results and the table itself are left with the handler.
  int tables = 0;
  objlib::tCollection* list = f.e.Handler("MAIN")->Subjects();
  for (int16_t i = 0; i < list->Count(); ++i) {
    tables += dynamic_cast<TAKsTable*>(static_cast<objlib::tSubject*>(list->At(i))) != nullptr;
  }
  EXPECT_EQ(tables, 3);
}

TEST(TableUtils, SearchByKeyInATableGivenByName) {
  Filled f;
  tSimTable* record = nullptr;
  // By physical number: a 3-byte record number.
  const uint8_t second[3] = {2, 0, 0};
  EXPECT_EQ(GetRecByKey(f.e.db, "MAIN", "", second, record), 2);
  ASSERT_NE(record, nullptr);
  int32_t id = 0;
  record->Record()->GetField(1, &id);
  EXPECT_EQ(id, 20);
  FreeObject(record);
  // By a unique key.
  const int32_t thirty = 30;
  EXPECT_EQ(GetRecByKey(f.e.db, "MAIN", "ID", &thirty, record), 3);
  FreeObject(record);
  // A missing key leaves no record table; the raising form names the table,
  // the field and the value.
  const int32_t missing = 99;
  EXPECT_LE(GetRecByKey(f.e.db, "MAIN", "ID", &missing, record), 0);
  EXPECT_EQ(record, nullptr);
  EXPECT_LE(FindRecByKey(f.e.db, "MAIN", "ID", &missing), 0);
  const std::string text = ErrorText<EError>([&] { FindRecByKeyE(f.e.db, "MAIN", "ID", &missing); });
  EXPECT_NE(text.find("Не удалось найти запись в таблице \"MAIN\". Поиск производился по полю \"ID\" для значения 99."),
            std::string::npos)
      << text;
  const uint8_t far[3] = {7, 0, 0};
  EXPECT_EQ(ErrorText<EError>([&] { FindRecByKeyE(f.e.db, "MAIN", "", far); }),
            "Не удалось найти запись по физическому номеру.\rТаблица: \"MAIN\", значение: 7.");
  EXPECT_THROW(FindRecByKey(nullptr, "MAIN", "ID", &thirty), EError);
  EXPECT_THROW(FindRecByKey(f.e.db, "NOSUCH", "ID", &thirty), EError);
  EXPECT_THROW(FindRecByKey(f.e.db, "MAIN", "ID", nullptr), EError);
}

// The same search through the main database and the forms that answer
// found or not.
TEST(TableUtils, SearchByKeyOnTheMainDatabase) {
  Filled f;
  const int32_t thirty = 30, missing = 99;
  int32_t number = 0;
  tSimTable* record = nullptr;
  EXPECT_TRUE(GetRecByKey("MAIN", "ID", number, record, &thirty));
  EXPECT_EQ(number, 3);
  ASSERT_NE(record, nullptr);
  FreeObject(record);
  EXPECT_FALSE(GetRecByKey("MAIN", "ID", number, record, &missing));
  EXPECT_EQ(record, nullptr);
  EXPECT_THROW(GetRecByKeyE("MAIN", "ID", number, record, &missing), EError);
  EXPECT_EQ(record, nullptr);
  EXPECT_TRUE(FindRecByKey("MAIN", "NAME", "M2", number));
  EXPECT_EQ(number, 2);
  EXPECT_FALSE(FindRecByKey("MAIN", "ID", &missing, number));
  bool found = false;
  SearchRecByKey("MAIN", "ID", &thirty, found, record);
  EXPECT_TRUE(found);
  FreeObject(record);
  EXPECT_EQ(FindRecByKeyE("MAIN", "ID", &thirty), 3);
}

TEST(TableUtils, TablesOfTheMainDatabaseByName) {
  Filled f;
  TKsHandler* main = f.e.Handler("MAIN");
  const int before = main->Subjects()->Count();
  std::vector<tTable*> tables;
  OpenTables(std::string("MAIN\0REFS\0", 10), tables);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->tItemNum(), 4);
  EXPECT_EQ(tables[1]->OwnPIRec()->DataFName(), "REFS");
  EXPECT_TRUE(tables[1]->NoUpdateSignal);  // prepared for change
  for (tTable* t : tables) FreeObject(t);
  // A table that cannot be opened: the ones opened before it are freed.
  EXPECT_EQ(ErrorText<EError>([&] { OpenTables(std::string("MAIN\0NOSUCH", 11), tables); }),
            "OpenTables: Не могу открыть таблицу Подсхема \"NOSUCH\".");
  EXPECT_TRUE(tables.empty());
  EXPECT_EQ(main->Subjects()->Count(), before);

  tTable* empty = nullptr;
  OpenEmptyTable("MAIN", empty);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->tItemNum(), 0);
  FreeObject(empty);
  auto* all = dynamic_cast<TAKsTable*>(OpenTable("MAIN"));
  const int32_t ten = 10;
  EXPECT_TRUE(Search(all, 1, &ten));
  EXPECT_TRUE(NameSearch(all, "NAME", "M4"));
  EXPECT_FALSE(NameSearch(all, "NAME", "M9"));
  TAKsTable* copy = nullptr;
  TableCopy(all, copy);
  ASSERT_NE(copy, nullptr);
  DeleteItem(copy, 1);
  EXPECT_EQ(main->DataCount(), 3);
  EXPECT_THROW(DeleteItem(nullptr, 1), EDBException);
  MakeVirtual(copy);
  EXPECT_TRUE(copy->ViewWanted);
  FreeObject(copy);
  FreeObject(all);
  Owned<tSimTable> record(CreateDBRec("REFS"));
  EXPECT_EQ(record->Record()->FieldNum(), 2);
  EXPECT_EQ(ErrorText<EError>([&] { CreateDBRec("NOSUCH"); }),
            std::string("Не удалось построить запись для таблицы.") + _stCallToAdm + "\rТаблица: \"NOSUCH\".");
}

TEST(TableUtils, RecordsForATable) {
  Filled f;
  TSubSchema* main = f.e.db->Schema()->FindSubSchemaAddr("MAIN");
  Owned<tIARecord> whole(CreateRecordBySubSchema(main, {}, -1));
  EXPECT_EQ(whole->FieldNum(), 3);
  Owned<tIARecord> part(CreateRecordBySubSchema(main, {"NOTE", "ID"}, 1));
  ASSERT_EQ(part->FieldNum(), 2);
  EXPECT_EQ(part->FieldName(1), "NOTE");
  EXPECT_EQ(part->FieldName(2), "ID");
  EXPECT_THROW(CreateRecordBySubSchema(main, {"NOSUCH"}, 0), EError);
  EXPECT_THROW(CreateRecord(f.e.db, "NOSUCH"), EError);
  // A record table reads a record by unique key; a missing value changes
  // nothing.
  Owned<tSimTable> record(GetDBRecord(main));
  const int32_t twenty = 20, missing = 5;
  EXPECT_EQ(GetFromKey(record.get(), 1, &twenty), 2);
  EXPECT_EQ(GetFromKey(record.get(), 1, &missing), 0);
  int32_t id = 0;
  record->Record()->GetField(1, &id);
  EXPECT_EQ(id, 20);
}

TEST(TableUtils, ReferringTablesAndChangeStatus) {
  Filled f;
  tLinkedSchemasList linked;
  GetLinkedSubSchemasList(f.e.db->Schema()->FindSubSchemaAddr("MAIN"), "NOTE", linked);
  EXPECT_TRUE(linked.empty());
  GetLinkedSubSchemasList(f.e.db->Schema()->FindSubSchemaAddr("MAIN"), "ID", linked);
  ASSERT_EQ(linked.size(), 2u);
  EXPECT_EQ(linked[0].Name, "ID");

  tTabSelect* t = f.e.Table("MAIN");
  EXPECT_EQ(GetChngStatus(t), 1 | 2 | 8);
  SetChngStatus(t, 8 | 32);  // two modes: the first wins
  EXPECT_EQ(t->GetUpdateMode(), udmRecovery);
  EXPECT_TRUE(t->NoUpdateSignal);
  EXPECT_FALSE(t->ChSel());
  SetChngStatus(t, 1 | 4 | 16);
  EXPECT_EQ(GetChngStatus(t), 1 | 4 | 16);
  EXPECT_EQ(GetChngStatus(f.e.db), 0);
}

TEST(TableUtils, ChangeImagesAndSearchInASelection) {
  Filled f;
  tTable* main = OpenTable(f.e.db, "MAIN");
  main->ItemGet(2);
  tSimTable* image = nullptr;
  sfCreate(main, image);
  EXPECT_EQ(sfOwner(image), main);
  int32_t id = 0;
  image->Record()->GetField(1, &id);
  EXPECT_EQ(id, 20);
  const int32_t fifty = 50;
  image->Record()->SetField(1, &fifty);
  std::string name(image->Record()->FieldLen(2), '\0');
  name[0] = 'Z';
  image->Record()->SetField(2, name.data());
  int32_t number = 0;
  EXPECT_TRUE(sfPutItemNum(image, number));
  EXPECT_EQ(number, 5);
  EXPECT_EQ(FindRecByKey(f.e.db, "MAIN", "ID", &fifty), 5);
  // The selection reads as of its own snapshot (a table prepared for change
  // does not refresh it): the record added since is not in it.
  EXPECT_FALSE(SearchIndex(main, 1, &fifty, number));
  const int32_t thirty = 30;
  EXPECT_TRUE(SearchIndex(main, 1, &thirty, number));
  EXPECT_EQ(number, 3);
  EXPECT_TRUE(NameSearchIndex(main, "ID", &thirty, number));
  const int32_t missing = 7;
  EXPECT_FALSE(SearchIndex(main, 1, &missing, number));
  EXPECT_THROW(SearchIndex(nullptr, 1, &missing, number), EDBException);
  EXPECT_EQ(sfOwner(nullptr), nullptr);
  CloseTable(main);
}

TEST(TableUtils, ExistenceChecks) {
  Filled f;
  TSchemaDef* schema = f.e.db->Schema();
  EXPECT_NO_THROW(ExistTablesE(schema, {"MAIN", "REFS"}));
  EXPECT_EQ(ErrorText<EError>([&] { ExistTablesE(schema, {"MAIN", "NONE"}); }), "Не найдена подсхема NONE");
  EXPECT_THROW(GetExistentTableDef(nullptr, "MAIN"), EError);
  TSubSchema* main = schema->FindSubSchemaAddr("MAIN");
  EXPECT_TRUE(ExistSchemaFields(main, {"ID", "NOTE"}));
  EXPECT_FALSE(ExistSchemaFields(main, {"ID", "RID"}));
  EXPECT_EQ(ErrorText<EError>([&] { ExistSchemaFieldsE(main, {"RID"}); }),
            "Не найдено поле схемы RID подсхемы MAIN");
  EXPECT_TRUE(ExistFields(main, {"NAME"}));
  EXPECT_FALSE(ExistFields(main, {"NOPE"}));
  EXPECT_THROW(ExistFieldsE(main, {"NOPE"}), EDBException);
  EXPECT_THROW(ExistFields(nullptr, {}), EError);
}

}  // namespace
