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

}  // namespace
