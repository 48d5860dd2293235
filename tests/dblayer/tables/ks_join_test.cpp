// Engine joins of table objects: each joined table's rows are checked
// against a nested loop over the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "dblayer/records/group_record.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::EngineDb;

// A row as (own link, own other field, partner's fields...) of longs.
using Row = std::vector<int32_t>;

// Reads from the row last fetched. The field must be a four-byte long, since GetField writes
// straight into v.
int32_t LongAt(tTable* t, int16_t field) {
  int32_t v = 0;
  t->Record()->GetField(field, &v);
  return v;
}

// Sorts the rows because a join promises no order here; a vector rather than a set keeps repeated
// rows, so a pair delivered twice shows up as a difference. The table is left on its last row.
std::vector<Row> Rows(tTable* t, const std::vector<int16_t>& fields) {
  std::vector<Row> rows;
  for (int32_t n = 1; n <= t->tItemNum(); ++n) {
    t->ItemGet(n);
    Row row;
    for (int16_t f : fields) row.push_back(LongAt(t, f));
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// MAIN 1..4 (NAME "M<id>"); REFS 11..16 refer to 1, 1, 2, 4, 9, 9;
// NODES 1 <- 2 <- 3, 1 <- 4, 5 alone (PARENT 0).
void Fill(EngineDb& e) {
  tTabSelect* main = e.Table("MAIN");
  for (int i = 1; i <= 4; ++i) EngineDb::Add(main, {{"ID", i}}, {{"NAME", ("M" + std::to_string(i)).c_str()}});
  tTabSelect* refs = e.Table("REFS");
  int32_t rid = 10;
  // The repeated 1 gives one MAIN record two partners, the two 9s have none in MAIN, and MAIN 3 is
  // referred to by nobody, so both directions of the join meet unmatched records.
  for (int32_t id : {1, 1, 2, 4, 9, 9}) EngineDb::Add(refs, {{"RID", ++rid}, {"ID", id}});
  tTabSelect* nodes = e.Table("NODES");
  for (auto [nid, parent] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}}) {
    EngineDb::Add(nodes, {{"NID", nid}, {"PARENT", parent}});
  }
}

// The pairs of records of `left`'s selection and all of `right` whose fields
// agree, as rows of `leftFields` then `rightFields`; with `keepLeft` a left
// record without a partner gives zeros on the right.
std::vector<Row> NestedLoop(EngineDb& e, const char* left, const std::vector<int32_t>& leftRecNos,
                            int16_t leftField, const std::vector<int16_t>& leftFields, const char* right,
                            int16_t rightField, const std::vector<int16_t>& rightFields, bool keepLeft) {
  // Works on table objects of its own, so the selection and position of the table under test stay
  // as they are. Joining NODES to itself needs two objects, because each side holds its own
  // current row.
  tTabSelect* l = e.Table(left);
  tTabSelect* r = e.Table(right);
  std::vector<Row> rows;
  for (int32_t recNo : leftRecNos) {
    l->phItemGet(recNo);
    bool partnered = false;
    for (int32_t n = 1; n <= r->tItemNum(); ++n) {
      r->ItemGet(n);
      if (LongAt(l, leftField) != LongAt(r, rightField)) continue;
      partnered = true;
      Row row;
      for (int16_t f : leftFields) row.push_back(LongAt(l, f));
      for (int16_t f : rightFields) row.push_back(LongAt(r, f));
      rows.push_back(row);
    }
    // With REFS 15 referring to 9 and MAIN's ID as the only right field, the row becomes {15, 9,
    // 0}.
    if (!partnered && keepLeft) {
      Row row;
      for (int16_t f : leftFields) row.push_back(LongAt(l, f));
      row.resize(row.size() + rightFields.size(), 0);
      rows.push_back(row);
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Must run before the join, because a joined row no longer converts to a record number.
std::vector<int32_t> RecNos(tTabSelect* t) {
  std::vector<int32_t> numbers;
  for (int32_t n = 1; n <= t->tItemNum(); ++n) {
    t->tGotoNum(n);
    numbers.push_back(t->ConvPosToFiz());
  }
  return numbers;
}

TEST(EngineJoin, RowsAreThePairsOfANestedLoop) {
  struct Case {
    const char* name;
    const char* table;
    const char* field;
    const char* sub;
    const char* subField;
    int16_t mode;
    bool narrow;  // the table's selection narrowed first
    int16_t tableField, subFieldNo;
    std::vector<int16_t> ownFields, subFields;
  };
  // REFS: RID 1, ID 2; MAIN: ID 1, NAME 2; NODES: NID 1, PARENT 2.
  const std::vector<Case> cases = {
      {"referring table to its unique key", "REFS", "ID", "MAIN", "ID", 0, false, 2, 1, {1, 2}, {1}},
      {"keeping records without a partner", "REFS", "ID", "MAIN", "ID", kJoinKeepLeft, false, 2, 1, {1, 2}, {1}},
      {"within a narrowed selection", "REFS", "ID", "MAIN", "ID", 0, true, 2, 1, {1, 2}, {1}},
      {"unique key to the referring table", "MAIN", "ID", "REFS", "ID", 0, false, 1, 2, {1}, {1, 2}},
      {"a table to itself", "NODES", "PARENT", "NODES", "NID", 0, false, 2, 1, {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineDb e;
    Fill(e);
    tTabSelect* table = e.Table(c.table);
    if (c.narrow) {
      // Leaves RID 13 to 16, records 3 to 6, of which only 13 and 14 have a partner in MAIN.
      int32_t rid = 13;
      table->KeySelect(opAnd, ftGreatEqual, "RID", &rid);
    }
    const std::vector<int32_t> selected = RecNos(table);
    // Taken before the join, while Record() still describes the table alone; afterwards it is the
    // compound record and would count the partner's fields too.
    const int16_t own = table->Record()->FieldNum();
    std::vector<Row> expected = NestedLoop(e, c.table, selected, c.tableField, c.ownFields, c.sub,
                                           c.subFieldNo, c.subFields, c.mode == kJoinKeepLeft);
    TKsHandler* h = e.Handler(c.table);
    tTable* sub = h->TabSubJoin(table, c.field, c.subField, c.sub, c.mode);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(table->Joined);
    ASSERT_TRUE(table->Record()->IsCompaund());
    EXPECT_EQ(table->Record()->GetOwnRec(), table->OwnPIRec());
    std::vector<int16_t> fields = c.ownFields;
    // The partner's fields are numbered on from the table's own: REFS has 2, so MAIN's ID, its
    // field 1, becomes field 3.
    for (int16_t f : c.subFields) fields.push_back(static_cast<int16_t>(own + f));
    EXPECT_EQ(Rows(table, fields), expected);
    // Two empty lists would also compare equal, so this makes sure the case joined something.
    EXPECT_FALSE(expected.empty());
    // The selection stays as the relation result.
    EXPECT_EQ(ksResultsRecCount(table->GetRelBCB()), static_cast<int32_t>(selected.size()));
    // A row is now a pair of records, so there is no single record number to give.
    EXPECT_EQ(table->ConvPosToFiz(), -1);
  }
}

TEST(EngineJoin, MergeThroughTheFieldOfTheSameNameAndSortingTheRows) {
  EngineDb e;
  Fill(e);
  tTabSelect* refs = e.Table("REFS");
  e.Handler("REFS")->fnKsMerge(refs, "ID", "MAIN");
  // RID 11 to 14 find a partner; 15 and 16 refer to 9 and drop out.
  ASSERT_EQ(refs->tItemNum(), 4);
  // Fields of the compound record: REFS's RID, ID, then MAIN's ID, NAME.
  refs->SetSortFieldByNum(4, stDescend);
  refs->Sort();
  std::vector<std::string> names;
  for (int32_t n = 1; n <= refs->tItemNum(); ++n) {
    refs->ItemGet(n);
    // NAME lies behind the two longs of REFS and MAIN's own ID.
    std::string name(refs->Buffer() + 8 + 4, 20);  // stored blank-padded
    // Cuts at the first blank or zero. The length 2 is needed, as a string built from the pointer
    // alone would end before the zero.
    names.push_back(name.substr(0, name.find_first_of(std::string(" \0", 2))));
  }
  // M1 comes twice because REFS 11 and 12 both refer to it.
  EXPECT_EQ(names, (std::vector<std::string>{"M4", "M2", "M1", "M1"}));
}

TEST(EngineJoin, RefusesForeignAndMergedTablesAndMissingFields) {
  EngineDb e;
  Fill(e);
  TKsHandler* h = e.Handler("REFS");
  tTabSelect* foreign = e.Table("OTHERS");
  EXPECT_THROW(h->fnKsMergePrimitive(foreign, "ID", "MAIN", "ID"), EDBException);
  tTabSelect* refs = e.Table("REFS");
  EXPECT_THROW(h->fnKsMergePrimitive(refs, "NOPE", "MAIN", "ID"), EDBException);
  EXPECT_THROW(h->fnKsMergePrimitive(refs, "ID", "MAIN", "NOPE"), EDBException);
  // The refused calls must leave the table as it was: not joined, with its own record and all six
  // rows, so that the proper merge below can still succeed.
  EXPECT_FALSE(refs->Joined);
  EXPECT_FALSE(refs->Record()->IsCompaund());
  EXPECT_EQ(refs->tItemNum(), 6);
  h->fnKsMerge(refs, "ID", "MAIN");
  try {
    h->fnKsMerge(refs, "ID", "MAIN");
    FAIL() << "joined twice";
  } catch (const EError& error) {
    // Comparing the text shows that the second merge was refused for being a repeat and not for
    // some other error.
    EXPECT_EQ(error.Message(), "Запрещено слияние Kestar для слитой таблицы");
  }
}

}  // namespace
