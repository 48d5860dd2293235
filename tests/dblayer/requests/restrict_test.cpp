/*
 * Runs restrictors against a small engine database and compares the records that remain with
 * hand-worked sets. Each selection test inserts restrictors into a table's ResMaster, calls
 * Filters, and reads the result back through the table's items, since inserting alone selects
 * nothing. The copy tests clone a whole ResMaster and attach it to another table of the same kind.
 * The remaining tests cover refused constructor arguments and the table a limit builds for its
 * value.
 */
#include "dblayer/requests/restrict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/text/codes.h"
#include "dblayer/tables/code_table.h"
#include "dblayer/tables/sim_table.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::EngineDb;

// Walks the selected items, numbered from 1, loading each into the record before reading the
// field. A set drops order and repeats, so its size need not equal tItemNum.
std::set<int32_t> Ids(tTabSelect* t, const char* field = "ID") {
  std::set<int32_t> out;
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->ItemGet(i);
    out.insert(EngineDb::Long(t, field));
  }
  return out;
}

// MAIN 1..6 with notes a a b c c c.
tTabSelect* FillMain(EngineDb& e) {
  tTabSelect* main = e.Table("MAIN");
  const char* notes[] = {"a", "a", "b", "c", "c", "c"};
  for (int32_t id = 1; id <= 6; ++id) {
    // The temporary NAME string lives until the end of this statement, so its pointer is good only
    // during the Add call.
    EngineDb::Add(main, {{"ID", id}}, {{"NAME", ("N" + std::to_string(id)).c_str()}, {"NOTE", notes[id - 1]}});
  }
  return e.Table("MAIN");
}

int16_t Field(tTable* t, const char* name) { return t->Record()->FieldFromName(name); }

TEST(Restrictors, ApplyInInsertionOrderWithAComplementBetween) {
  EngineDb e;
  tTabSelect* main = FillMain(e);
  int32_t two = 2;
  int32_t value = 4;
  auto* above = new tOneLimit(main, opAnd, ftGreat, Field(main, "ID"), &value);
  value = 99;  // the restrictor keeps its own copy
  // Order matters: with the complement inserted last, the same limits would select 5, 6 and then
  // turn that into 1..4.
  main->ResMaster->Insert(above);
  main->ResMaster->Insert(new tComplement);
  main->ResMaster->Insert(new tOneLimit(main, opAnd, ftGreatEqual, Field(main, "ID"), &two));
  main->Filters();
  // > 4 gives 5, 6; the complement 1..4; >= 2 of those 2..4.
  EXPECT_EQ(Ids(main), (std::set<int32_t>{2, 3, 4}));
}

TEST(Restrictors, CountLimitKeepsValuesMetExactlyTwice) {
  EngineDb e;
  tTabSelect* main = FillMain(e);
  // Both bounds are 2: a occurs twice, b once and c three times, so only records 1 and 2 stay.
  main->ResMaster->Insert(new tCountLimit(main, opAnd, Field(main, "NOTE"), 2, 2));
  main->Filters();
  EXPECT_EQ(Ids(main), (std::set<int32_t>{1, 2}));
}

TEST(Restrictors, ACopiedTransferOwnsItsListAndItsRestrictions) {
  EngineDb e;
  tTabSelect* main = FillMain(e);
  tTabSelect* others = e.Table("OTHERS");
  EngineDb::Add(others, {{"OID", 21}, {"ID", 1}});
  EngineDb::Add(others, {{"OID", 22}, {"ID", 3}});
  EngineDb::Add(others, {{"OID", 23}, {"ID", 5}});
  // The list: OTHERS without OID 22.
  tTabSelect* list = e.Table("OTHERS");
  int32_t skip = 22;
  list->ResMaster->Insert(new tOneLimit(list, opAnd, ftNotEqual, Field(list, "OID"), &skip));
  list->Filters();
  // The filtered list holds OIDs 21 and 23, whose IDs are 1 and 5; the transfer keeps the MAIN
  // records with those IDs.
  auto* transfer = new tTransfer(main, opAnd, Field(main, "ID"), Field(list, "ID"), list, false);
  main->ResMaster->Insert(transfer);

  tResMaster* copy = nullptr;
  ASSERT_TRUE(main->ResMaster->CopyAllRestrict(copy));
  FreeObject(transfer);  // the original and its list table go
  tTabSelect* fresh = e.Table("MAIN");
  // The table's own ResMaster is freed before its pointer is replaced, and the copy is pointed at
  // the new table before Filters runs.
  FreeObject(fresh->ResMaster);
  copy->Table = fresh;
  fresh->ResMaster = copy;
  fresh->Filters();
  EXPECT_EQ(Ids(fresh), (std::set<int32_t>{1, 5}));

  // In the complement form: the records not in the list.
  tTabSelect* rest = e.Table("MAIN");
  // This list is unfiltered, so it holds IDs 1, 3 and 5. Record 3 is left out here although the
  // earlier list skipped it.
  rest->ResMaster->Insert(new tTransfer(rest, opAnd, Field(rest, "ID"), Field(others, "ID"),
                                        e.Table("OTHERS"), true));
  rest->Filters();
  EXPECT_EQ(Ids(rest), (std::set<int32_t>{2, 4, 6}));
}

TEST(Restrictors, BadFieldsAreRefused) {
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  int32_t v = 0;
  // Field number 0 is refused on either side of a transfer as well as in a limit; the last case
  // has a null list table.
  EXPECT_THROW(tOneLimit(main, opAnd, ftEqual, 0, &v), EError);
  EXPECT_THROW(new tTransfer(main, opAnd, Field(main, "ID"), 0, e.Table("OTHERS"), false), EError);
  EXPECT_THROW(new tTransfer(main, opAnd, 1, 1, nullptr, false), EError);
}

TEST(Restrictors, STConstructBuildsATableForTheValue) {
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  const char name[21] = "Анна";
  tOneLimit limit(main, opAnd, ftEqual, Field(main, "NAME"), name);
  tSimTable* table = nullptr;
  ASSERT_TRUE(limit.STConstruct(table));
  ASSERT_NE(table, nullptr);
  EXPECT_GE(table->Record()->FieldLen(1), limit.Field.Length);
  // The caller frees the table that STConstruct hands back.
  FreeObject(table);
  // A code field must be a code of a table in the main database.
  limit.Field.Type = indCode;
  EXPECT_FALSE(limit.STConstruct(table));  // NAME is not a code
  limit.Field.TableName = "NOTHERE";
  EXPECT_FALSE(limit.STConstruct(table));
  EXPECT_EQ(table, nullptr);
}

TEST(Restrictors, CodeLimitSelectsSubordinatesAndCopies) {
  EngineDb e;
  auto codes = [&] { return dynamic_cast<tCode*>(e.Table("CODES")); };
  for (const char* text : {"1", "1.1", "1.2", "1.2.1", "2"}) {
    std::vector<uint8_t> code(4, 0);
    StrToCode(text, 4, code.data());
    tCode* t = codes();
    t->ClearDomain();
    t->Record()->SetField(t->CodeNumber(), code.data());
    t->AddDomain();
  }
  tCode* t = codes();
  const uint8_t one[4] = {1, 0, 0, 0};
  // Below 1 the next level holds 1.1 and 1.2, but 1.2 has the child 1.2.1, so 1.1 is the only leaf
  // and one item remains.
  t->ResMaster->Insert(new tCodeLimit(t, opAnd, kSubLeaves | kSubNextLevel, one));
  t->Filters();
  ASSERT_EQ(t->tItemNum(), 1);
  tResMaster* copy = nullptr;
  ASSERT_TRUE(t->ResMaster->CopyAllRestrict(copy));
  tCode* other = codes();
  FreeObject(other->ResMaster);
  copy->Table = other;
  other->ResMaster = copy;
  other->Filters();
  EXPECT_EQ(other->tItemNum(), 1);
  // Only a codifier takes it.
  tTabSelect* main = e.Table("MAIN");
  // Insert accepts the mismatched table; the refusal comes when Filters runs.
  main->ResMaster->Insert(new tCodeLimit(t, opAnd, kSubLeaves, one));
  EXPECT_THROW(main->Filters(), EDBException);
}

}  // namespace
