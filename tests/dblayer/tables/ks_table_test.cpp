/*
 * Checks selections, merges and sorting of engine tables, and the utilities built on selections,
 * against results worked out independently. Most tests start from one fixture of small tables,
 * narrow or sort a table object, then read its rows back as a set of IDs when only membership
 * counts or as a column when order does. Selections build on the one before, so tests that go
 * through several cases drop the old one with KeyRecovery first. Records are added in ascending ID
 * order, which lets a record number in MAIN be compared with its ID.
 */
#include "dblayer/tables/ks_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>
#include <vector>

#include "dblayer/tables/selection_utils.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/error_text.h"

namespace {

using dbtest::EngineDb;

// Pads to two digits, so that for 1 to 20 the order of names is the order of numbers and "N1*"
// matches 10 to 19 but not 1.
std::string Name(int i) { return "N" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// MAIN with ID 1..20 and names N01..N20; REFS with RID 100 + i referring to
// MAIN ID i for odd i.
struct Selections {
  // Declared before the two tables, because their initializers call it.
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  tTabSelect* refs = e.Table("REFS");
  Selections() {
    for (int i = 1; i <= 20; ++i) EngineDb::Add(main, {{"ID", i}}, {{"NAME", Name(i).c_str()}});
    for (int i = 1; i <= 20; i += 2) EngineDb::Add(refs, {{"RID", 100 + i}, {"ID", i}});
  }
};

// Shows which rows are selected, not their order or how often a value occurs. Reading moves the
// table's position.
std::set<int32_t> Ids(tTable* t, const char* field = "ID") {
  std::set<int32_t> ids;
  for (int32_t pos = 1; pos <= t->tItemNum(); ++pos) {
    t->ItemGet(pos);
    ids.insert(EngineDb::Long(t, field));
  }
  return ids;
}

// The reference result: the same condition tried on every ID of the fixture without using the
// engine.
std::set<int32_t> Where(const std::function<bool(int)>& keep) {
  std::set<int32_t> ids;
  for (int i = 1; i <= 20; ++i) {
    if (keep(i)) ids.insert(i);
  }
  return ids;
}

// One selection and the condition on MAIN's ID that it should amount to. The steps in select run
// on tables whose earlier selections were dropped.
struct SelectCase {
  const char* name;
  std::function<void(Selections&)> select;
  std::function<bool(int)> expected;
};

// Keys are passed by address. At namespace scope the lambdas below can use these constants without
// capturing anything.
const int32_t k5 = 5, k8 = 8, k12 = 12, k15 = 15, k3 = 3;

const SelectCase kSelectCases[] = {
    {"condition", [](Selections& s) { s.main->KeySelect(opAnd, ftGreat, "ID", &k5); },
     [](int i) { return i > 5; }},
    {"opAnd never widens",
     [](Selections& s) {
       s.main->KeySelect(opAnd, ftGreat, "ID", &k5);
       // The first condition leaves 6 to 20, the second only 6 and 7 of them.
       s.main->KeySelect(opAnd, ftLess, "ID", &k8);
     },
     [](int i) { return i > 5 && i < 8; }},
    {"opOr adds from the whole table",
     [](Selections& s) {
       s.main->KeySelect(opAnd, ftLess, "ID", &k3);
       // Records 16 to 20 are outside the selection of 1 and 2, so opOr has to look at the whole
       // table to find them.
       s.main->KeySelect(opOr, ftGreat, "ID", &k15);
     },
     [](int i) { return i < 3 || i > 15; }},
    {"range inside",
     [](Selections& s) { s.main->KeyRange(opAnd, ftInside, "ID", &k5, &k8); },
     [](int i) { return i >= 5 && i <= 8; }},
    {"range outside",
     [](Selections& s) { s.main->KeyRange(opAnd, ftOutside, "ID", &k5, &k8); },
     [](int i) { return i < 5 || i > 8; }},
    {"wildcard", [](Selections& s) { s.main->KeyWildCard(opAnd, "NAME", "N1*", false); },
     [](int i) { return i >= 10 && i <= 19; }},
    {"row positions replace the selection",
     [](Selections& s) {
       s.main->KeySelect(opAnd, ftGreat, "ID", &k12);
       // RowPos counts rows of the current selection, not records: 13 to 20 are selected, and
       // positions 1 to 3 of those are 13, 14 and 15.
       s.main->KeySelect(opAnd, ftLessEqual, "RowPos", &k3);
     },
     [](int i) { return i > 12 && i <= 15; }},
    {"key list",
     [](Selections& s) {
       // Field 1 of the list holds the keys: MAIN's ID.
       tTabSelect* list = s.e.Table("MAIN");
       list->KeySelect(opAnd, ftLess, "ID", &k8);
       s.main->KeySelect(opAnd, ftGreat, "ID", &k3);
       // The list holds 1 to 7 and the selection 4 to 20, which leaves 4 to 7. The list is a
       // second object over MAIN with its own selection, so narrowing it does not touch s.main.
       s.main->KeyFromList(opAnd, "ID", list);
       FreeObject(list);
     },
     [](int i) { return i > 3 && i < 8; }},
    {"transfer to a related table",
     [](Selections& s) {
       s.refs->KeySelect(opAnd, ftGreat, "ID", &k12);
       // REFS is narrowed to IDs 13, 15, 17 and 19, and these become the keys selected in MAIN.
       s.main->TransferPrim(opAnd, "ID", "ID", s.refs);
     },
     [](int i) { return i % 2 == 1 && i > 12; }},
    {"transfer with opOr",
     [](Selections& s) {
       s.main->KeySelect(opAnd, ftLess, "ID", &k3);
       s.refs->KeySelect(opAnd, ftGreat, "ID", &k15);
       // Adds 17 and 19 from REFS to the 1 and 2 already selected.
       s.main->TransferList(opOr, "ID", s.refs);
     },
     [](int i) { return i < 3 || (i % 2 == 1 && i > 15); }},
    {"complement", [](Selections& s) {
       s.main->KeySelect(opAnd, ftGreat, "ID", &k5);
       s.main->Complement();
     },
     [](int i) { return i <= 5; }},
    {"complement of an empty selection",
     [](Selections& s) {
       const int32_t none = 99;
       // No record has ID 99. The empty selection must stay distinct from having no selection, or
       // the complement would not be all 20 records.
       s.main->KeySelect(opAnd, ftEqual, "ID", &none);
       s.main->Complement();
     },
     [](int) { return true; }},
};

TEST(TabSelect, SelectionsMatchABruteForceFilter) {
  Selections s;
  for (const SelectCase& c : kSelectCases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so both tables are freed of the previous case's selection; REFS
    // matters too, since the transfers narrow it.
    s.main->KeyRecovery();
    s.refs->KeyRecovery();
    c.select(s);
    EXPECT_EQ(Ids(s.main), Where(c.expected));
  }
}

TEST(TabSelect, TransferBackToTheReferringTable) {
  Selections s;
  s.main->KeySelect(opAnd, ftLess, "ID", &k8);
  // MAIN is down to 1 to 7 and REFS refers to odd IDs only, so four records remain. The result is
  // a separate table object that the caller frees.
  TTabSelect1* copy = s.refs->NewTransferList(opAnd, "ID", s.main);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Ids(copy, "RID"), (std::set<int32_t>{101, 103, 105, 107}));
  EXPECT_EQ(s.refs->tItemNum(), 10);  // the original keeps its selection
  FreeObject(copy);
  s.refs->TransferPrim(opAnd, "ID", "ID", s.main);
  EXPECT_EQ(Ids(s.refs, "RID"), (std::set<int32_t>{101, 103, 105, 107}));
}

TEST(TabSelect, SelectionOnAMergedFieldNarrowsTheOwnerOnly) {
  Selections s;
  tTable* sub = s.e.Handler("REFS")->Merge(s.refs, "ID", "MAIN", "");
  ASSERT_NE(sub, nullptr);
  // NAME is not a field of REFS but of the merged MAIN. "N0*" matches IDs 1 to 9, and REFS refers
  // to the five odd ones.
  s.refs->KeyWildCard(opAnd, "NAME", "N0*", false);
  EXPECT_EQ(Ids(s.refs, "RID"), (std::set<int32_t>{101, 103, 105, 107, 109}));
  EXPECT_EQ(sub->tItemNum(), 20);  // the merged table shows every record again
}

TEST(TabSelect, PathOfMergesFromAMergedTableUpToTheTop) {
  EngineDb e;
  tTabSelect* top = e.Table("NODES");
  TKsHandler* h = e.Handler("NODES");
  // NODES <- its parent (through PARENT) <- the parent's parent (through the
  // parent's PARENT, field 4 of the compound record).
  tTable* parent = h->fnMergePrimitive(top, 2, 1, "NODES", "");
  tTable* grand = h->fnMergePrimitive(top, 4, 1, "NODES", "");
  // Turns the path into pairs of owner and merged table, listed from the given table upwards. The
  // tables need no rows, as the path depends on the merges alone.
  auto path = [](tTable* t) {
    std::vector<std::pair<tTable*, tTable*>> levels;
    for (const tSubPathEntry& level : dynamic_cast<TTabSelect1*>(t)->GetSubPath()) {
      levels.emplace_back(level.Owner, level.Merged);
    }
    return levels;
  };
  using Levels = std::vector<std::pair<tTable*, tTable*>>;
  EXPECT_EQ(path(grand), (Levels{{parent, grand}, {top, parent}}));
  EXPECT_EQ(path(parent), (Levels{{top, parent}}));
  EXPECT_TRUE(path(top).empty());
}

// The rows' values of `field` (a long) in row order.
std::vector<int32_t> Column(tTable* t, const char* field) {
  std::vector<int32_t> values;
  for (int32_t pos = 1; pos <= t->tItemNum(); ++pos) {
    t->ItemGet(pos);
    values.push_back(EngineDb::Long(t, field));
  }
  return values;
}

TEST(TabSelect, SortingByFieldsOfMergedTables) {
  EngineDb e;
  tTabSelect* main = e.Table("MAIN");
  for (int i = 1; i <= 4; ++i) EngineDb::Add(main, {{"ID", i}}, {{"NAME", ("M" + std::to_string(i)).c_str()}});
  tTabSelect* refs = e.Table("REFS");
  int32_t rid = 10;
  for (int32_t id : {1, 1, 2, 4, 9, 9}) EngineDb::Add(refs, {{"RID", ++rid}, {"ID", id}});
  // REFS by MAIN's NAME descending: records without a partner keep their
  // place (their merged fields read empty), ties keep the record order.
  e.Handler("REFS")->Merge(refs, "ID", "MAIN", "");
  refs->SetSortField("NAME", stDescend);
  refs->Sort();
  EXPECT_EQ(Column(refs, "RID"), (std::vector<int32_t>{14, 13, 11, 12, 15, 16}));
  refs->ItemGet(1);
  // REFS has two fields of its own, so MAIN's second field is number 4.
  std::string name(refs->Record()->FieldLen(4), '\0');  // MAIN's NAME in the merged row
  refs->Record()->GetField(4, name.data());
  EXPECT_EQ(name.substr(0, 2), "M4");
  refs->tGotoNum(2);
  // Row 2 is RID 13, the third record added: sorting changes positions, while each row still leads
  // back to its record.
  EXPECT_EQ(refs->ConvPosToFiz(), 3);

  // A new selection is sorted the same way.
  const int32_t twelve = 12;
  // Only RID 11 drops out, and the rest come in the sorted order without another call of Sort.
  refs->KeySelect(opAnd, ftGreatEqual, "RID", &twelve);
  EXPECT_EQ(Column(refs, "RID"), (std::vector<int32_t>{14, 13, 12, 15, 16}));

  // A table merged with itself cannot be told apart from itself in the
  // merge: refused, and the table stays unsorted.
  tTabSelect* nodes = e.Table("NODES");
  for (int32_t nid : {1, 2, 3}) EngineDb::Add(nodes, {{"NID", nid}, {"PARENT", nid - 1}});
  e.Handler("NODES")->fnMergePrimitive(nodes, 2, 1, "NODES", "");  // the parent: fields 3, 4
  nodes->SetSortFieldByNum(3, stDescend);
  // The sort key itself is accepted; the refusal comes when Sort runs.
  const std::string text = ErrorText<EError>([&] { nodes->Sort(); });
  EXPECT_NE(text.find("таблица NODES присоединена повторно"), std::string::npos) << text;
  EXPECT_FALSE(nodes->Sorted);
  EXPECT_EQ(Column(nodes, "NID"), (std::vector<int32_t>{1, 2, 3}));
}

// The test database with LINKS: LID (long, main), RID (key on REFS.RID),
// ID (key on MAIN.ID).
TSchemaDef* WithLinks(const std::string& folder) {
  TSchemaDef* d = dbtest::MakeEngineSchema(folder);
  auto* lid = dbtest::AddSchemaField(d, new tpSchemaField(d), "LID", "", indLongInt, 11);
  TSubSchema* links = dbtest::AddTable(d, "LINKS", "", kSubKindEngine);
  dbtest::Use(links, lid, kSfMain | kSfUnique);
  dbtest::Use(links, d->FindFieldAddr("RID"), kSfKey);
  dbtest::Use(links, d->FindFieldAddr("ID"), kSfKey);
  links->PutModeOpen(7);
  return d;
}

TEST(TabSelect, SortingByFieldsOfTwoMergedTables) {
  EngineDb e(WithLinks);
  tTabSelect* main = e.Table("MAIN");
  // Names run against the IDs (1 is M3, 2 is M2, 3 is M1), so sorting by name cannot be confused
  // with sorting by ID.
  for (int i = 1; i <= 3; ++i) EngineDb::Add(main, {{"ID", i}}, {{"NAME", ("M" + std::to_string(4 - i)).c_str()}});
  tTabSelect* refs = e.Table("REFS");
  for (auto [rid, id] : std::vector<std::pair<int32_t, int32_t>>{{11, 1}, {12, 2}, {13, 2}}) {
    EngineDb::Add(refs, {{"RID", rid}, {"ID", id}});
  }
  tTabSelect* links = e.Table("LINKS");
  // LID: its REFS record, then its MAIN record.
  for (auto [lid, rid, id] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{
           {1, 11, 1}, {2, 12, 3}, {3, 13, 1}, {4, 11, 2}, {5, 12, 2}, {6, 99, 9}}) {
    EngineDb::Add(links, {{"LID", lid}, {"RID", rid}, {"ID", id}});
  }
  TKsHandler* h = e.Handler("LINKS");
  // The order of the merges fixes the field numbers: three fields of LINKS, then two of REFS, then
  // three of MAIN.
  h->Merge(links, "RID", "REFS", "");  // REFS: fields 4, 5
  h->Merge(links, "ID", "MAIN", "");   // MAIN: fields 6, 7, 8
  // The key set first weighs most. LID 2, 5 and 3 all reach ID 2 in REFS, and their names M1, M2
  // and M3 then decide.
  links->SetSortFieldByNum(5, stDescend);  // REFS's ID
  links->SetSortFieldByNum(7, stAscend);   // MAIN's NAME (M3, M2, M1 for ID 1, 2, 3)
  links->Sort();
  // REFS's ID 2 (LID 2, 3, 5), then 1 (LID 1, 4); within them by the name;
  // LID 6 without partners last.
  EXPECT_EQ(Column(links, "LID"), (std::vector<int32_t>{2, 5, 3, 4, 1, 6}));
}

TEST(TabSelect, SortingAscendingDescendingAndRefusals) {
  Selections s;
  s.main->SetSortField("ID", stDescend);
  EXPECT_THROW(s.main->SetSortField("ID", stAscend), EError);  // the same field twice
  s.main->Sort();
  s.main->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(s.main, "ID"), 20);
  EXPECT_THROW(s.main->SetSortField("NAME", stAscend), EError);  // sorted already
  // A new selection of a sorted table is sorted too.
  s.main->KeySelect(opAnd, ftLess, "ID", &k5);
  // IDs 1 to 4 remain in descending order, so the first row is 4.
  s.main->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(s.main, "ID"), 4);
  s.main->tGotoNum(1);
  EXPECT_EQ(s.main->ConvPosToFiz(), 4);
  // The reverse conversion: record 1 is now the fourth and last row.
  EXPECT_EQ(s.main->ConvFizToPoz(1), 4);
  // Gives up the sort keys along with the order, so new keys are accepted again.
  s.main->UnSort();
  s.main->SetSortField("NAME", stAscend);
  s.main->Sort();
  s.main->ItemGet(1);
  EXPECT_EQ(EngineDb::Long(s.main, "ID"), 1);
  // The sort-key table has room for the record's fields and no more.
  s.main->UnSort();
  for (int16_t f = 1; f <= s.main->Record()->FieldNum(); ++f) s.main->SetSortFieldByNum(f, stAscend);
  EXPECT_THROW(s.main->SetSortFieldByNum(0, stAscend), EError);
  EXPECT_THROW(s.main->SetSortFieldByNum(99, stAscend), EError);
}

}  // namespace

namespace {

// NOTE: "A" for 1..3, "B" for 4..5, "C" for 6..20.
void FillNotes(Selections& s) {
  for (int i = 1; i <= 20; ++i) {
    s.main->tGotoNum(i);
    // The row position is turned into a record number, because both the read and the write below
    // work by record number.
    int32_t rec = s.main->ConvPosToFiz();
    s.main->phItemGet(rec);
    const char* note = i <= 3 ? "A" : i <= 5 ? "B" : "C";
    std::string value(s.main->Record()->FieldLen(3), '\0');
    value[0] = note[0];
    s.main->Record()->SetField(3, value.data());
    // Set only around the write and cleared again, so later edits through the shared fixture table
    // are not affected.
    s.main->NotConvertEdit = true;
    s.main->EditDomain(rec);
    s.main->NotConvertEdit = false;
  }
}

// Counts its calls through the untyped pointer, which must therefore point to an int. The check
// for 3 fields shows that an empty field list hands over the whole record.
bool EvenWithEveryField(void* calls, tIARecord* record) {
  ++*static_cast<int*>(calls);
  int32_t id = 0;
  record->GetField(1, &id);
  return record->FieldNum() == 3 && id % 2 == 0;
}

TEST(SelectionUtils, DistinctValuesCountsFiltersAndExtremes) {
  Selections s;
  FillNotes(s);
  // A low of 3 with a high of 1 becomes exactly 3, and only "A" occurs three times.
  DistinctSelectByCount(s.main, "NOTE", 3, 1);  // the high is raised to the low
  EXPECT_EQ(Ids(s.main), Where([](int i) { return i <= 3; }));
  s.main->KeyRecovery();
  // Keeps one record for each of "A", "B" and "C".
  DistinctSelect(s.main, "NOTE");
  EXPECT_EQ(s.main->tItemNum(), 3);
  s.main->KeyRecovery();
  // Only "B" occurs exactly twice, in IDs 4 and 5.
  s.main->KeyValuesByCount(opAnd, "NOTE", 2, 2);
  EXPECT_EQ(Ids(s.main), Where([](int i) { return i == 4 || i == 5; }));
  s.main->KeyRecovery();
  int calls = 0;
  Filter(s.main, {}, -1, &EvenWithEveryField, &calls);
  EXPECT_EQ(calls, 20);
  EXPECT_EQ(Ids(s.main), Where([](int i) { return i % 2 == 0; }));
  s.main->KeyRecovery();
  int32_t found = -1, value = 0;
  const int32_t bound = 7;
  // The bound itself counts: ID 7 exists, so 7 comes back. Starting found at -1 makes the check
  // below show that it was set.
  MinMaxSubSearch(s.main, 1, true, &bound, &value, found);
  EXPECT_EQ(value, 7);
  EXPECT_GT(found, 0);
  EXPECT_THROW(DistinctSelect(nullptr, "NOTE"), EDBException);
  EXPECT_THROW(DistinctSelect(s.main, "NOSUCH"), EDBException);
}

TEST(SelectionUtils, KeyListsOfDistinctValues) {
  Selections s;
  FillNotes(s);
  // Gives a table of one field with a row for each distinct value, in ascending order, so row 2 is
  // "B". The caller frees it.
  TAKsTable* notes = s.main->KeyList("NOTE");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->tItemNum(), 3);
  ASSERT_EQ(notes->Record()->FieldNum(), 1);
  notes->ItemGet(2);
  std::string value(notes->Record()->FieldLen(1), '\0');
  notes->Record()->GetField(1, value.data());
  EXPECT_EQ(value[0], 'B');
  // An unknown field gives null here, while DistinctSelect throws for one.
  EXPECT_EQ(s.main->KeyList("NOSUCH"), nullptr);
  FreeObject(notes);
}

}  // namespace
