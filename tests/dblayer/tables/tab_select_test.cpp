#include "dblayer/tables/tab_select.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "dblayer/tables/sim_table.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/child_process.h"

namespace {

using dbtest::EngineDb;

int32_t Count(EngineDb& e, const char* table) { return e.Handler(table)->DataCount(); }

// MAIN 1..3; REFS 11 -> 1, 12 -> 1; OTHERS 21 -> 1, 22 -> 2.
void FillLinked(EngineDb& e) {
  tTabSelect* main = e.Table("MAIN");
  for (int i = 1; i <= 3; ++i)
    EngineDb::Add(main, {{"ID", i}}, {{"NAME", ("M" + std::to_string(i)).c_str()}});
  tTabSelect* refs = e.Table("REFS");
  EngineDb::Add(refs, {{"RID", 11}, {"ID", 1}});
  EngineDb::Add(refs, {{"RID", 12}, {"ID", 1}});
  tTabSelect* others = e.Table("OTHERS");
  EngineDb::Add(others, {{"OID", 21}, {"ID", 1}});
  EngineDb::Add(others, {{"OID", 22}, {"ID", 2}});
}

void SetTotal(EngineDb& e, tTabSelect* t, bool total) {
  TSubSchema* sub = e.db->Schema()->FindSubSchemaAddr(t->OwnPIRec()->DataFName());
  sub->PutSubFlag(total ? (sub->GetSubFlag() | 8) : (sub->GetSubFlag() & ~8));
  t->SetTotal();
}

TEST(Deletion, AnUnreferencedRecordGoesAtOnce) {
  EngineDb e;
  FillLinked(e);
  tTabSelect* main = e.Table("MAIN");
  main->tGotoNum(3);
  main->DeleteDomain(3);
  EXPECT_EQ(Count(e, "MAIN"), 2);
  EXPECT_EQ(main->tItemNum(), 2);
  EXPECT_THROW(main->DeleteDomain(0), EError);  // a bad position for deletion
}

TEST(Deletion, AReferencedRecordIsRefusedWithoutTheTotalFlag) {
  TempDir dir;
  {
    EngineDb e(dir.path(), "S1", true);
    FillLinked(e);
    tTabSelect* main = e.Table("MAIN");
    try {
      main->AbsDeleteRec(1);
      FAIL() << "deleted";
    } catch (const EDelLinkedRecord& error) {
      EXPECT_NE(error.Message().find("MAIN"), std::string::npos);
      EXPECT_EQ(error.RecNo(), 1);
      EXPECT_EQ(error.MainField(), 1);
      ASSERT_NE(error.Table(), nullptr);
      EXPECT_EQ(EngineDb::Long(error.Table(), "ID"), 1);  // positioned on the record
    }
  }
  EngineDb again(dir.path(), "S1", false);
  EXPECT_EQ(Count(again, "MAIN"), 3);
  EXPECT_EQ(Count(again, "REFS"), 2);
  EXPECT_EQ(Count(again, "OTHERS"), 2);
}

TEST(Deletion, TheTotalFlagCascadesAndClearsReferences) {
  EngineDb e;
  FillLinked(e);
  tTabSelect* main = e.Table("MAIN");
  SetTotal(e, main, true);
  main->AbsDeleteRec(1);
  EXPECT_EQ(Count(e, "MAIN"), 2);
  EXPECT_EQ(Count(e, "REFS"), 0);  // cascading field: deleted
  tTabSelect* others = e.Table("OTHERS");
  ASSERT_EQ(others->tItemNum(), 2);  // plain reference: cleared
  others->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(others, "ID"), 0);
  others->ItemGet(2);
  EXPECT_EQ(EngineDb::Long(others, "ID"), 2);
}

TEST(Deletion, CyclesOfReferencesEndAndDeepChainsAreRefused) {
  EngineDb e;
  tTabSelect* nodes = e.Table("NODES");
  SetTotal(e, nodes, true);
  // 1 -> 2 -> 3 -> 1 in a circle, 4 refers to itself, 5 stays.
  for (auto [id, parent] : {std::pair{1, 3}, {2, 1}, {3, 2}, {4, 4}, {5, 0}}) {
    EngineDb::Add(nodes, {{"NID", id}, {"PARENT", parent}});
  }
  nodes->AbsDeleteRec(1);
  EXPECT_EQ(Count(e, "NODES"), 2);
  nodes->KeyRecovery();
  const int32_t four = 4;
  EXPECT_GT(nodes->GetFromKey(1, &four), 0);
  nodes->AbsDeleteRec(nodes->GetFromKey(1, &four));
  EXPECT_EQ(Count(e, "NODES"), 1);

  // A chain longer than the depth limit is refused and nothing goes.
  for (int id = 100; id <= 100 + kMaxCascadeDepth + 1; ++id) {
    EngineDb::Add(nodes, {{"NID", id}, {"PARENT", id == 100 ? 0 : id - 1}});
  }
  const int32_t before = Count(e, "NODES");
  const int32_t root = 100;
  EXPECT_THROW(nodes->AbsDeleteRec(nodes->GetFromKey(1, &root)), EError);
  EXPECT_EQ(Count(e, "NODES"), before);
}

TEST(AutoKey, FollowsTheLargestValueAndStopsAtTheTop) {
  EngineDb e;
  tTabSelect* wide = e.Table("WIDE");
  tIARecord* rec = wide->Record();
  std::vector<uint8_t> k(rec->FieldLen(1)), b(rec->FieldLen(2));
  auto read = [&] {
    rec->GetField(1, k.data());
    rec->GetField(2, b.data());
  };
  // Empty table: 1 in both fields.
  SetAutoKey(wide, rec, "");
  read();
  EXPECT_EQ(k[0], 1);
  EXPECT_EQ(b[0], 1);
  // The next value follows the largest; the value of the 256-byte key is read
  // whole. The 16-bit key whose largest value has every bit set (-1) has
  // nothing after it and is left as it was.
  wide->ClearDomain();
  std::vector<char> text(rec->FieldLen(1), '\0');
  text[0] = 'A';
  rec->SetField(1, text.data());
  const int16_t top = -1;
  rec->SetField(2, &top);
  ASSERT_GT(wide->AddDomain(), 0);
  wide->ClearDomain();
  SetAutoKey(wide, rec, "");
  read();
  EXPECT_EQ(k[0], 'B');
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 0);
  // A field named to skip is left alone.
  wide->ClearDomain();
  SetAutoKey(wide, rec, rec->FieldName(1));
  read();
  EXPECT_EQ(k[0], 0);
}

// The automatic key of MAIN's rows, in the order of their keys.
std::vector<int32_t> Ids(EngineDb& e) {
  tTabSelect* t = e.Table("MAIN");
  t->SetSortField("ID", stAscend);
  t->Sort();
  std::vector<int32_t> ids;
  for (int32_t row = 1; row <= t->tItemNum(); ++row) {
    t->ItemGet(row);
    ids.push_back(EngineDb::Long(t, "ID"));
  }
  return ids;
}

// Adds a MAIN row named `name` numbered as a data set's insert numbers it.
void AddNumbered(tTabSelect* main, const std::string& name) {
  main->ClearDomain();
  std::string text(main->Record()->FieldLen(2), '\0');
  text.replace(0, name.size(), name);
  main->Record()->SetField(2, text.data());
  SetAutoKey(main, main->Record(), "");
  ASSERT_GT(main->AddDomain(), 0);
}

TEST(AutoKey, RowsAddedInOneTransactionGetDistinctKeys) {
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  // A transaction's end forgets its tables: each one names MAIN again.
  const auto begin = [&] {
    AddTransTab(main);
    int16_t level = 0;
    StartTransaction(level);
    EXPECT_TRUE(IsTransaction());
    return level;
  };
  // An empty table, then one with a committed row: the transaction's own rows
  // count towards the largest key in both.
  for (const char* first : {"A", "D"}) {
    const int16_t level = begin();
    for (const char* suffix : {"1", "2", "3"}) AddNumbered(main, std::string(first) + suffix);
    Commit(level, false);
  }
  EXPECT_EQ(Ids(e), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // A rolled-back transaction's keys are free again.
  const int16_t level = begin();
  AddNumbered(main, "R1");
  AddNumbered(main, "R2");
  RollBack(level);
  AddNumbered(main, "N");
  EXPECT_EQ(Ids(e), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

// Rows enough that the largest key is searched through the key's values
// kept with the journal's runs and its index, as in a long table.
constexpr int kLongTable = 1100;

// `count` numbered MAIN rows named `prefix` and their number, each in a
// transaction of its own when `each`, else all in one.
void AddInTransactions(tTabSelect* main, const std::string& prefix, int count, bool each) {
  int16_t level = 0;
  for (int i = 1; i <= count; ++i) {
    if (each || i == 1) {
      AddTransTab(main);
      StartTransaction(level);
    }
    AddNumbered(main, prefix + std::to_string(i));
    if (each || i == count) Commit(level, false);
  }
}

std::vector<int32_t> OneTo(int32_t n) {
  std::vector<int32_t> ids(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i + 1;
  return ids;
}

// In a long table the rows of an open transaction, of one rolled back and
// of one committed before count exactly as they stand: a rolled-back row's
// key is given again, never a key in use, and after reopening the keys go
// on from the largest.
TEST(AutoKey, ALongTableGivesNoKeyTwiceAcrossRollBacksAndReopening) {
  TempDir dir;
  {
    EngineDb e(dir.path(), "S1", true);
    tTabSelect* main = e.Table("MAIN");
    AddInTransactions(main, "C", kLongTable, false);
    int16_t level = 0;
    AddTransTab(main);
    StartTransaction(level);
    for (int i = 1; i <= 30; ++i) AddNumbered(main, "R" + std::to_string(i));
    RollBack(level);
    AddInTransactions(main, "N", 2, true);
    EXPECT_EQ(Ids(e), OneTo(kLongTable + 2));
    // A rollback after the open transaction's own rows moved the largest
    // key on, then rows again in the same places of the journal.
    AddTransTab(main);
    StartTransaction(level);
    AddNumbered(main, "X1");
    AddNumbered(main, "X2");
    RollBack(level);
    AddTransTab(main);
    StartTransaction(level);
    AddNumbered(main, "Y1");
    AddNumbered(main, "Y2");
    AddNumbered(main, "Y3");
    Commit(level, false);
    EXPECT_EQ(Ids(e), OneTo(kLongTable + 5));
  }
  EngineDb again(dir.path(), "S1", false);
  AddInTransactions(again.Table("MAIN"), "Z", 2, true);
  EXPECT_EQ(Ids(again), OneTo(kLongTable + 7));
}

TEST(TabSelectCopies, FullCopyBeyondTheLastRowKeepsEverything) {
  EngineDb e;
  FillLinked(e);
  tTabSelect* main = e.Table("MAIN");
  main->SetSortField("ID", stDescend);
  main->Sort();
  tTabSelect* all = main->CopyTableFull(99);
  EXPECT_EQ(all->tItemNum(), 3);
  EXPECT_TRUE(all->Sorted);
  all->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(all, "ID"), 3);
  tTabSelect* part = main->CopyTableFull(1);
  EXPECT_EQ(part->tItemNum(), 1);
}

TEST(TabSelectCopies, RepeatOfAnAddIsRefusedWhenTheAutomaticKeyStayed) {
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  EngineDb::Add(main, {{"ID", 1}}, {{"NAME", "A"}});
  tSimTable* image = main->CreateChangeTab(-1);
  EKSException duplicate(-25, "MAIN");
  EXPECT_FALSE(main->RepAddSim(&duplicate, image, true));
  EError other("другая ошибка");
  EXPECT_FALSE(main->RepAddSim(&other, image, true));
  EXPECT_FALSE(main->RepAddSim(nullptr, image, false));
}

TEST(TabSelectProcesses, AddsOfAnotherStationShowAfterTouch) {
  TempDir dir;
  { EngineDb make(dir.path(), "S0", true); }
  ChildProcess child([&](ChildProcess& self) {
    EngineDb e(dir.path(), "S2", false);
    self.Ready();
    self.AwaitRelease();
    tTabSelect* t = e.Table("MAIN");
    for (int i = 1; i <= 3; ++i)
      EngineDb::Add(t, {{"ID", i}}, {{"NAME", ("C" + std::to_string(i)).c_str()}});
  });
  EngineDb e(dir.path(), "S1", false);
  tTabSelect* mine = e.Table("MAIN");
  ASSERT_TRUE(mine->ChSel());
  EXPECT_EQ(mine->tItemNum(), 0);
  ASSERT_TRUE(child.WaitReady());
  child.Release();
  ASSERT_EQ(child.Join(), 0);
  // Touch finds the selection obsolete and brings it to the table's present
  // state (the records it held that still exist); the refresh of the table
  // (all records, restrictions re-applied) shows the new ones.
  EXPECT_TRUE(mine->Touch());
  EXPECT_FALSE(mine->Touch());
  mine->UpdateChange();
  EXPECT_EQ(mine->tItemNum(), 3);
  // An add whose key lies outside the selection still shows the new record.
  const int32_t two = 2;
  mine->KeySelect(opAnd, ftLess, "ID", &two);
  EXPECT_EQ(mine->tItemNum(), 1);
  EngineDb::Add(mine, {{"ID", 50}}, {{"NAME", "OWN"}});
  EXPECT_EQ(mine->tItemNum(), 2);
}

// Two stations (processes, the engine's locks between them) numbering rows
// of one long table at once, a transaction a row: no key is given twice,
// and reopened the table holds every row.
TEST(TabSelectProcesses, TwoStationsNumberingOneTableNeverShareAKey) {
  TempDir dir;
  {
    EngineDb make(dir.path(), "S0", true);
    AddInTransactions(make.Table("MAIN"), "P", kLongTable, false);
  }
  constexpr int kEach = 60;
  // A station finding the table in the other's transaction waits, as the
  // program's wait dialog does.
  const TTraStartWaitProc previous = TraStartWaitProc;
  TraStartWaitProc = [](bool, const std::string&, int32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
  };
  ChildProcess child([&](ChildProcess& self) {
    EngineDb e(dir.path(), "S2", false);
    tTabSelect* t = e.Table("MAIN");
    self.Ready();
    self.AwaitRelease();
    AddInTransactions(t, "B", kEach, true);
  });
  {
    EngineDb e(dir.path(), "S1", false);
    tTabSelect* mine = e.Table("MAIN");
    ASSERT_TRUE(child.WaitReady());
    child.Release();
    AddInTransactions(mine, "A", kEach, true);
    ASSERT_EQ(child.Join(), 0);
  }
  TraStartWaitProc = previous;
  EngineDb reopened(dir.path(), "S3", false);
  EXPECT_EQ(Ids(reopened), OneTo(kLongTable + 2 * kEach));
}

}  // namespace

namespace {

// Renames the MAIN record `recNo` through `t`.
void RenameMain(tTabSelect* t, int32_t recNo, const char* name) {
  t->phItemGet(recNo);
  std::string value(t->Record()->FieldLen(t->Record()->FieldFromName("NAME")), '\0');
  std::memcpy(value.data(), name, std::strlen(name));
  t->Record()->SetField(t->Record()->FieldFromName("NAME"), value.data());
  t->NotConvertEdit = true;
  t->EditDomain(recNo);
}

// REFS with MAIN merged through ID, as a grid joins a looked-up table.
tTabSelect* JoinedRefs(EngineDb& e, tTabSelect*& main) {
  tTabSelect* refs = e.Table("REFS");
  main = e.Table("MAIN");
  refs->AddTable(refs->Record()->FieldFromName("ID"), main->Record()->FieldFromName("ID"), "",
                 main);
  return refs;
}

// The merged NAME of every REFS row, as a scroll from the top reads them.
std::vector<std::string> JoinedNames(tTabSelect* refs, tTabSelect* main) {
  std::vector<std::string> names;
  const int16_t field = main->Record()->FieldFromName("NAME");
  for (int32_t row = 1; row <= refs->tItemNum(); ++row) {
    refs->ItemGet(row);
    std::string name(main->Record()->FieldLen(field) + 1, '\0');
    main->Record()->GetField(field, name.data());
    name.resize(std::strlen(name.c_str()));
    name.erase(name.find_last_not_of(' ') + 1);  // stored blank-padded
    names.push_back(name);
  }
  return names;
}

}  // namespace

// A scroll reads each looked-up record once and reuses it; a change of the
// looked-up table, by this station or by another station's commit, shows
// at the next scroll.
TEST(TabSelectProcesses, JoinedRowsFollowChangesOfTheJoinedTable) {
  TempDir dir;
  {
    EngineDb make(dir.path(), "S0", true);
    FillLinked(make);
    EngineDb::Add(make.Table("REFS"), {{"RID", 13}, {"ID", 2}});
  }
  ChildProcess child([&](ChildProcess& self) {
    EngineDb e(dir.path(), "S2", false);
    self.Ready();
    self.AwaitRelease();
    RenameMain(e.Table("MAIN"), 1, "OTHER");
  });
  EngineDb e(dir.path(), "S1", false);
  tTabSelect* main = nullptr;
  tTabSelect* refs = JoinedRefs(e, main);
  using Names = std::vector<std::string>;
  EXPECT_EQ(JoinedNames(refs, main), (Names{"M1", "M1", "M2"}));
  EXPECT_EQ(JoinedNames(refs, main), (Names{"M1", "M1", "M2"}));
  RenameMain(e.Table("MAIN"), 2, "OWN");
  EXPECT_EQ(JoinedNames(refs, main), (Names{"M1", "M1", "OWN"}));
  ASSERT_TRUE(child.WaitReady());
  child.Release();
  ASSERT_EQ(child.Join(), 0);
  refs->Touch();
  EXPECT_EQ(JoinedNames(refs, main), (Names{"OTHER", "OTHER", "OWN"}));
}
