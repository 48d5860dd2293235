// The change-date keeper: a changer of a card in a database that keeps
// change dates writes the card's change date when changes were made
// meanwhile through changers of a database that does not.
#include <gtest/gtest.h>

#include "core/dates/sdate.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/int_record.h"
#include "dblayer/tables/sim_table.h"
#include "descriptions/db_const.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

// CARDS: ID (main), NAME and the change fields; PLAIN: the same without
// "Ответств."; LINES: LID (main) and NOTE.
TSchemaDef* KeeperSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  using dbtest::AddSchemaField;
  tpSchemaField* id = AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  tpSchemaField* name = AddSchemaField(d, new tpSchemaField(d), "NAME", "", indASCII, 20);
  tpSchemaField* date = AddSchemaField(d, new tpSchemaField(d), "ДатаИзмен.", "", indDate, 10);
  tpSchemaField* time = AddSchemaField(d, new tpSchemaField(d), "ВремяИзмен", "", indTime, 11);
  tpSchemaField* who = AddSchemaField(d, new tpSchemaField(d), "Ответств.", "", indLongInt, 11);
  tpSchemaField* lid = AddSchemaField(d, new tpSchemaField(d), "LID", "", indLongInt, 11);
  for (const char* table : {"CARDS", "PLAIN"}) {
    TSubSchema* t = dbtest::AddTable(d, table, "", kSubKindEngine);
    dbtest::Use(t, id, kSfMain | kSfUnique);
    for (tpSchemaField* f : {name, date, time}) dbtest::Use(t, f, kSfData);
    if (std::string(table) == "CARDS") dbtest::Use(t, who, kSfData);
  }
  TSubSchema* lines = dbtest::AddTable(d, "LINES", "", kSubKindEngine);
  dbtest::Use(lines, lid, kSfMain | kSfUnique);
  dbtest::Use(lines, name, kSfData);
  return d;
}

Owned<tChanger> Make(tTable* table) {
  Owned<tChanger> c(dynamic_cast<tChanger*>(CreateChanger(table)));
  c->Rights = 7;
  return c;
}

void AddLine(tChanger* c, int32_t id) {
  c->SetParams(0);
  c->Start_Change_Rec(kOpAdd);
  c->Image()->Record()->SetAsInteger("LID", id);
  c->Finish_Change_Rec(kOpAdd);
}

TEST(ChangerKeeper, OnlyACardOfADatabaseWithTheFlagIsKept) {
  dbtest::EngineDb e(&KeeperSchema);
  const struct {
    const char* table;
    uint8_t flag;
    bool keeper;
  } cases[] = {{"CARDS", 1, true}, {"CARDS", 0, false}, {"PLAIN", 1, false}, {"LINES", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    e.db->OpenFlag = c.flag;
    EXPECT_EQ((Make(e.Table(c.table))->Options & kChangerDateKeeper) != 0, c.keeper);
  }
}

TEST(ChangerKeeper, AChangeElsewhereMarksTheKeeperWhichWritesTheDateWhenFreed) {
  dbtest::EngineDb e(&KeeperSchema);
  dbtest::EngineDb::Add(e.Table("CARDS"), {{"ID", 1}}, {{"NAME", "Иванов"}});
  UserPrivateCode = 5;
  e.db->OpenFlag = 1;
  Owned<tChanger> keeper = Make(e.Table("CARDS"));
  e.db->OpenFlag = 0;
  Owned<tChanger> lines = Make(e.Table("LINES"));

  // Not on a record yet: nothing marks it.
  AddLine(lines.get(), 1);
  EXPECT_FALSE(keeper->GetMustChange());
  keeper->SetParams(1);
  keeper->Start_Change_Rec(kOpEdit);
  // An edit that changes nothing marks nothing; an add does.
  lines->Start_Change_Rec(kOpEdit);
  lines->Finish_Change_Rec(kOpEdit);
  EXPECT_FALSE(keeper->GetMustChange());
  AddLine(lines.get(), 2);
  EXPECT_TRUE(keeper->IsDateTimeChangeNeed());
  // Frozen, the mark stays as it is.
  keeper->Options |= kChangerFreezeMust;
  keeper->SetMustChange(false);
  EXPECT_TRUE(keeper->GetMustChange());
  keeper->Options &= ~kChangerFreezeMust;

  keeper.reset();
  tTabSelect* check = e.Table("CARDS");
  check->ItemGet(1);
  EXPECT_EQ(check->OwnPIRec()->GetAsInteger("ДатаИзмен."), Today());
  EXPECT_GT(check->OwnPIRec()->GetAsInteger("ВремяИзмен"), 0);
  EXPECT_EQ(check->OwnPIRec()->GetAsInteger("Ответств."), 5);
  UserPrivateCode = 0;
}

}  // namespace
