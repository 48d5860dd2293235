/*
 * Tests check the joins and sort orders that describe a dataset: which joins are still needed for
 * a set of fields, how two descriptions compare and how they survive streaming. Most start from
 * RegisterJoins, a chain of two joins in which the second takes its source from the first. Field
 * lists come from the test itself or from handlers attached to a dataset, and the pruning
 * functions change the list and the joins they are given, so each check builds fresh ones.
 */
#include "descriptions/components/fields_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/components/common_registration.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/descriptions/components/layout_test_util.h"

namespace {

using layouttest::AddJoin;

// The item attaches itself to info through its constructor, so the returned pointer is borrowed.
tSortItem* AddSort(TSortInfo* info, const std::string& field, SortType order = stAscend) {
  auto* item = new tSortItem(info);
  item->SetField(field);
  item->SetOrder(order);
  return item;
}

Owned<TStringList> ListOf(const std::vector<std::string>& names) {
  Owned<TStringList> list = MakeOwned<TStringList>();
  // Sorting and the rule for duplicates are set before the first Add, so they hold for all the
  // names.
  list->SetSorted(true);
  list->SetDuplicates(dupIgnore);
  for (const std::string& name : names) list->Add(name);
  return list;
}

std::vector<std::string> Keys(const TJoinInfo* info) {
  std::vector<std::string> keys;
  for (const tJoinItem* item : info->Items()) keys.push_back(item->Key());
  return keys;
}

// A guest register joined with a second occurrence of persons and their
// documents, the documents sourced from that occurrence.
Owned<TJoinInfo> RegisterJoins() {
  // The keys are "PERSON:1" and "DOCUMENT", taken from the targets. DOCUMENT's source is a field
  // of PERSON:1, so whoever needs DOCUMENT needs both joins.
  Owned<TJoinInfo> joins(new TJoinInfo);
  AddJoin(joins.get(), "Гость", "[PERSON:1].ИД");
  AddJoin(joins.get(), "[PERSON:1].Документ", "[DOCUMENT].ИД");
  return joins;
}

TEST(FieldsLayout, RemoveUnusedJoins) {
  struct Case {
    std::vector<std::string> used;
    std::vector<std::string> sorted;
    std::vector<std::string> keys;
    bool removed;
  } cases[] = {
      {{"[PERSON:1].Фамилия", "Номер"}, {}, {"PERSON:1"}, true},
      {{"[DOCUMENT].Серия"}, {}, {"PERSON:1", "DOCUMENT"}, false},
      {{"Номер"}, {"[DOCUMENT].Серия"}, {"PERSON:1", "DOCUMENT"}, false},
      {{"Номер"}, {}, {}, true},
      {{"[person:1].Фамилия"}, {}, {}, true},  // aliases compare with case
  };
  for (const Case& c : cases) {
    Owned<TJoinInfo> joins = RegisterJoins();
    Owned<TSortInfo> sort(new TSortInfo);
    for (const std::string& f : c.sorted) AddSort(sort.get(), f);
    Owned<TStringList> used = ListOf(c.used);
    // The result tells whether a join was removed. In the second case a DOCUMENT field is used,
    // its source leads to PERSON:1, both stay and the result is false. In the first nothing needs
    // DOCUMENT, so it goes and the result is true.
    EXPECT_EQ(RemoveUnusedJoinsEx(*used, joins.get(), sort.get()), c.removed) << c.used[0];
    EXPECT_EQ(Keys(joins.get()), c.keys) << c.used[0];
    // The call adds the sort fields to the used list: one used and one sorted name give 2 in the
    // third case. The plain sum holds because no case repeats a name.
    EXPECT_EQ(used->Count(), static_cast<int>(c.used.size() + c.sorted.size()));
  }
  // Without joins there is nothing to remove; a null sort is accepted as well.
  EXPECT_FALSE(RemoveUnusedJoinsEx(*ListOf({"Номер"}), nullptr, nullptr));
}

TEST(FieldsLayout, CyclicJoinsEndTheWalk) {
  // A damaged layout: A is sourced from B and B from A, C from itself.
  Owned<TJoinInfo> joins(new TJoinInfo);
  AddJoin(joins.get(), "[B].X", "[A].ИД");
  AddJoin(joins.get(), "[A].X", "[B].ИД");
  AddJoin(joins.get(), "[C].X", "[C].ИД");
  // The walk goes from B to its source A and from A back to B, which is already marked, and ends
  // there. C refers to itself, but no used field leads to it, so it is removed.
  EXPECT_TRUE(RemoveUnusedJoinsEx(*ListOf({"[B].Имя"}), joins.get(), nullptr));
  EXPECT_EQ(Keys(joins.get()), (std::vector<std::string>{"A", "B"}));
  // A and B still refer to each other, yet both go: the walk starts from the used fields, and a
  // join does not keep another alive by itself.
  EXPECT_TRUE(RemoveUnusedJoinsEx(*ListOf({"Номер"}), joins.get(), nullptr));
  EXPECT_TRUE(joins->Items().empty());
}

TEST(FieldsLayout, DatasetFieldsFromHandlers) {
  Owned<TSBaseClass> dataSet = MakeOwned<TSBaseClass>();
  // Starts as true, so the false checked below must have been written by the call.
  bool filtered = true;
  EXPECT_EQ(GetDatasetFieldsEx(dataSet.get(), filtered)->Count(), 0);
  EXPECT_FALSE(filtered);

  // The handler attaches to the dataset and contributes names without restricting the fields.
  new TEnsureFieldsPresent(dataSet.get(), {"Номер", "[PERSON:1].Фамилия"});
  EXPECT_EQ(GetDatasetFields(dataSet.get()), nullptr);  // nothing restricts the fields
  Owned<TJoinInfo> joins = RegisterJoins();
  Owned<TSortInfo> sort(new TSortInfo);
  AddSort(sort.get(), "[PERSON:1].Имя");
  // Joins are pruned even though nothing restricts the fields: neither the ensured names nor the
  // sort touches DOCUMENT.
  EXPECT_TRUE(RemoveUnusedJoins(dataSet.get(), joins.get(), sort.get()));
  EXPECT_EQ(Keys(joins.get()), (std::vector<std::string>{"PERSON:1"}));

  Owned<TSBaseClass> emptied = MakeOwned<TSBaseClass>();
  // A filter with no names restricts the dataset to nothing, which is reported as an error and not
  // as an unrestricted list.
  new TDSHFieldsFilter(emptied.get(), {});
  try {
    GetDatasetFields(emptied.get());
    FAIL();
  } catch (const ESException& e) {
    EXPECT_STREQ(e.what(), "Список полей для набора данных пуст.");
  }
  new TDSHFieldsFilter(dataSet.get(), {"[DOCUMENT].Серия", "Номер"});
  Owned<TStringList> fields = GetDatasetFieldsEx(dataSet.get(), filtered);
  EXPECT_TRUE(filtered);
  // Two ensured names and two from the filter make four, with "Номер" among them twice.
  EXPECT_EQ(fields->Count(), 3);  // the handlers add up, Номер counted once
  // Rebuilt, since the call above had already removed DOCUMENT. Now the filter asks for a DOCUMENT
  // field, so both joins stay.
  joins = RegisterJoins();
  EXPECT_FALSE(RemoveUnusedJoins(dataSet.get(), joins.get(), nullptr));

  // Unanswered on the dataset, the request goes to the application list.
  Owned<TSBaseClass> bare = MakeOwned<TSBaseClass>();
  auto answer = [](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_GetDatasetFields*>(event.Data);
    data->Fields->Add("Номер");
    // Without this flag the list would not count as a restriction and GetDatasetFields would
    // return null.
    data->Filter = true;
  };
  InstallAppEventHandler(kEvGetDatasetFieldsApp, ProcToEventHandler(+answer));
  EXPECT_EQ(GetDatasetFields(bare.get())->Get(0), "Номер");
  RemoveAppEventHandler(kEvGetDatasetFieldsApp, ProcToEventHandler(+answer));
  // The handlers went with their dataset (the leak report would tell).
}

TEST(FieldsLayout, JoinMasterKey) {
  Owned<TJoinInfo> joins = RegisterJoins();
  // An alias takes the place of the target's qualifier as the key, so this join is OWNER and not
  // PERSON.
  AddJoin(joins.get(), "Владелец", "[PERSON].ИД", "OWNER");
  AddJoin(joins.get(), "Лишний", "[OWNER].ИД");  // OWNER is taken by Alias first
  // The answer is the source field of the join that the given field belongs to, as long as that
  // source is not itself a joined field.
  EXPECT_EQ(joins->GetJoinMasterKey("[PERSON:1].Фамилия"), "Гость");
  EXPECT_EQ(joins->GetJoinMasterKey("[DOCUMENT].Серия"), "");  // sourced from a join
  EXPECT_EQ(joins->GetJoinMasterKey("[OWNER].Имя"), "Владелец");
  // No join has the key ROOM, and the unqualified name after it belongs to none; both give an
  // empty answer.
  EXPECT_EQ(joins->GetJoinMasterKey("[ROOM].Номер"), "");
  EXPECT_EQ(joins->GetJoinMasterKey("Номер"), "");
}

TEST(FieldsLayout, SameJoinAndSortInfo) {
  Owned<TJoinInfo> a = RegisterJoins();
  Owned<TJoinInfo> b = RegisterJoins();
  EXPECT_TRUE(SameJoinInfo(a.get(), b.get()));
  // The ROWID flag takes no part in the comparison.
  b->Items()[0]->SetWithROWID(true);
  EXPECT_TRUE(SameJoinInfo(a.get(), b.get()));
  // Differs from "[DOCUMENT].ИД" in the case of one letter, which is enough to make the joins
  // unequal.
  b->Items()[1]->SetTarget("[DOCUMENT].Ид");
  EXPECT_FALSE(SameJoinInfo(a.get(), b.get()));
  Owned<TJoinInfo> empty(new TJoinInfo);
  // A description without items equals a missing one, while one with items does not.
  EXPECT_TRUE(SameJoinInfo(empty.get(), nullptr));
  EXPECT_FALSE(SameJoinInfo(a.get(), nullptr));

  Owned<TSortInfo> x(new TSortInfo);
  Owned<TSortInfo> y(new TSortInfo);
  AddSort(x.get(), "Номер");
  AddSort(y.get(), "Номер", stDescend);
  // Same field, opposite direction: the order counts, and setting it equal makes the two match.
  EXPECT_FALSE(SameSortInfo(x.get(), y.get()));
  y->Items()[0]->SetOrder(stAscend);
  EXPECT_TRUE(SameSortInfo(x.get(), y.get()));
  EXPECT_TRUE(SameSortInfo(nullptr, nullptr));
}

TEST(FieldsLayout, MergeFields) {
  // The qualifier in brackets makes a merge field; a bare name is none, whether passed as text or
  // already split.
  EXPECT_TRUE(IsMergeField("[PERSON].Имя"));
  EXPECT_FALSE(IsMergeField("Имя"));
  EXPECT_FALSE(IsMergeField(TQualifiedName{"", "Имя"}));
}

TEST(FieldsLayout, StreamedLayoutOwnsItsItems) {
  // Needed before the read, which creates the objects from the class names in the stream.
  RegisterCommonClasses();
  Owned<TJoinInfo> joins = RegisterJoins();
  // Set on one item alone and checked separately below, because SameJoinInfo would not notice its
  // loss.
  joins->Items()[1]->SetWithROWID(true);
  joins->Items()[0]->SetName("J0");
  TMemoryStream stream;
  WriteComponentToStream(&stream, joins.get());
  stream.SetPosition(0);
  Owned<TComponent> read(ReadComponentFromStream(&stream, nullptr));
  auto* back = As<TJoinInfo>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(SameJoinInfo(back, joins.get()));
  // ASSERT ends the test here if items are missing, before they are indexed.
  ASSERT_EQ(back->Items().size(), 2u);
  // The items read back must belong to the new layout, as those made by hand belong to theirs.
  EXPECT_EQ(back->Items()[0]->Owner(), back);
  EXPECT_EQ(back->Items()[0]->Name(), "J0");
  EXPECT_TRUE(back->Items()[1]->WithROWID());
  EXPECT_FALSE(back->Items()[0]->WithROWID());

  Owned<TSortInfo> sort(new TSortInfo);
  AddSort(sort.get(), "[PERSON:1].Фамилия", stDescend);
  TMemoryStream sortStream;
  WriteComponentToStream(&sortStream, sort.get());
  sortStream.SetPosition(0);
  Owned<TComponent> sortBack(ReadComponentFromStream(&sortStream, nullptr));
  EXPECT_TRUE(SameSortInfo(As<TSortInfo>(sortBack.get()), sort.get()));
}

TEST(FieldsLayout, InsertionsStopAtTheLayout) {
  // An insertion is not passed on to the owned items; a removal is.
  Owned<TJoinInfo> joins = RegisterJoins();
  int inserts = 0;
  int removes = 0;
  // A local struct cannot capture the two counters, so it carries pointers to them and reaches the
  // handler as its data argument.
  struct Counter {
    int* inserts;
    int* removes;
    static void Run(void* data, TComEvent& event) {
      auto* self = static_cast<Counter*>(data);
      auto* n = static_cast<TEvent_Component_Notification*>(event.Data);
      // Whatever is not an insertion is counted as a removal.
      ++*(n->Operation == opInsert ? self->inserts : self->removes);
    }
  } counter{&inserts, &removes};
  // The handler sits on an item and not on the layout, so it sees just what the layout passes
  // down.
  InstallEventHandler(joins->Items()[0], kEvComponentNotification,
                      ProcToEventHandler(&counter, &Counter::Run));
  // Creating the item would raise inserts to 1 if the layout passed it on; freeing it must raise
  // removes to exactly 1.
  auto* extra = new tJoinItem(joins.get());
  EXPECT_EQ(inserts, 0);
  FreeObject(extra);
  EXPECT_EQ(removes, 1);
}

}  // namespace
