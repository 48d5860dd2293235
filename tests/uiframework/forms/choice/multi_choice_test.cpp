// Several related records for one owner over engine tables through the test
// connection: a dictionary DICT, owners and the link table LINKS between
// them. The adapter's reading and applying of links, read back from the
// engine, and the marks of a grid's rows kept by key.
#include "uiframework/forms/choice/multi_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/uiframework/forms/choice/choice_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/row_marks.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

// Checks two ways of keeping several chosen records: links stored in a table and marks kept by a
// grid. The adapter reads the links of owner 1 from a selection, compares them with the keys it is
// given and writes the difference, while results are read back through a fresh selection. The grid
// test has no links: a handler keyed by a field remembers marked rows and exchanges them as a list
// of strings. In both cases the keys travel as text in a string list.
class MultiChoice : public WidgetsTest {
 protected:
  void SetUp() override {
    choicetest::AddCountries(db, 6);
    for (int32_t n : {1, 2}) dbtest::EngineDb::Add(db.Table("OWNERS"), {{"ВЛАДЕЛЕЦ", n}});
    int32_t link = 0;
    // Gives link 1 from owner 1 to code 1, link 2 from owner 1 to code 2 and link 3 from owner 2
    // to code 3. The third must survive all changes made for owner 1.
    for (auto [owner, code] : {std::pair{1, 1}, {1, 2}, {2, 3}})
      dbtest::EngineDb::Add(db.Table("LINKS"),
                            {{"ЛИНК", ++link}, {"ВЛАДЕЛЕЦ", owner}, {"КОД", code}});
    // Selected after the rows are added and only for owner 1, so the adapter never sees the other
    // owner's link.
    links.reset(SelectByReqStr(&connection, "LINKS", GetSelectStr("ВЛАДЕЛЕЦ", slEqual, 1)));
  }
  // The codes linked to Owner, read from the engine.
  std::set<int> Linked(int Owner) {
    // A new selection on each call, so the answer shows what the engine holds and not what the
    // adapter's dataset remembers.
    Owned<TDataSet> ds(
        SelectByReqStr(&connection, "LINKS", GetSelectStr("ВЛАДЕЛЕЦ", slEqual, Owner)));
    std::set<int> out;
    for (ds->First(); !ds->Eof(); ds->Next()) out.insert(ds->FieldByName("КОД")->AsInteger());
    return out;
  }
  static Owned<TStringList> Keys(std::initializer_list<const char*> Items) {
    auto list = MakeOwned<TStringList>();
    for (const char* k : Items) list->Add(k);
    return list;
  }
  Owned<TMultiChoiceAdapter> Adapter() {
    // The pair names the owner whose links these are. The adapter works on the fixture's links
    // dataset, which must outlive it.
    return Owned<TMultiChoiceAdapter>(
        GetMultiChoiceAdapter(links.get(), "КОД", {{"ВЛАДЕЛЕЦ", Variant(1)}}));
  }

  dbtest::EngineDb db{&choicetest::ChoiceSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> links;
};

TEST_F(MultiChoice, OnlyAReferenceToAnotherTableGetsAnAdapter) {
  Owned<TMultiChoiceAdapter> adapter = Adapter();
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->TargetTable(), "DICT");
  EXPECT_EQ(adapter->TargetField(), "КОД");
  // Fields that refer to no other table are answered with null, not with an exception, so callers
  // must test the result.
  for (const char* field : {"ЛИНК", "ПРИМЕЧ", "НЕТ"})
    EXPECT_EQ(Owned<TMultiChoiceAdapter>(GetMultiChoiceAdapter(links.get(), field, {})), nullptr)
        << field;
}

TEST_F(MultiChoice, TheMarksAreAppliedInOneGoAndTheSameMarksChangeNothing) {
  Owned<TMultiChoiceAdapter> adapter = Adapter();
  TStringList* initial = adapter->InitiallyMarked();
  ASSERT_EQ(initial->Count(), 2);
  EXPECT_EQ(initial->Get(0), "1");
  EXPECT_EQ(initial->Get(1), "2");
  // The same two keys in another order: the marks are compared as a set, and false reports that
  // nothing was written.
  EXPECT_FALSE(adapter->ApplyChoiceResults(Keys({"2", "1"}).get()));
  EXPECT_EQ(Linked(1), (std::set<int>{1, 2}));
  // From 1 and 2 to 2, 5 and 6: link 1 goes, 5 and 6 are added, and 2 stays.
  EXPECT_TRUE(adapter->ApplyChoiceResults(Keys({"2", "5", "6"}).get()));
  EXPECT_EQ(Linked(1), (std::set<int>{2, 5, 6}));
  EXPECT_EQ(Linked(2), (std::set<int>{3})) << "another owner's links stay";
  // A new adapter reads the new links.
  EXPECT_EQ(Adapter()->InitiallyMarked()->Count(), 3);
}

TEST_F(MultiChoice, AFailureHalfwayRollsEverythingBack) {
  Owned<TMultiChoiceAdapter> adapter = Adapter();
  // 1 is deleted and 4 added before the text that is no key fails.
  EXPECT_ANY_THROW(adapter->ApplyChoiceResults(Keys({"2", "4", "не ключ"}).get()));
  // Both the finished deletion of 1 and the finished addition of 4 are undone.
  EXPECT_EQ(Linked(1), (std::set<int>{1, 2}));
  EXPECT_NE(links->State(), dsInsert) << "the failed record is dropped";
}

TEST_F(MultiChoice, AGridKeepsItsMarksByKeyAndRefusesAnythingButAList) {
  Owned<TDataSet> dict(OpenTable(&connection, "DICT"));
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(dict.get());
  auto form = MakeOwned<TForm>();
  auto* grid = new TMDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetDataSource(source.get());
  // Attaches itself to the grid and takes the value of КОД as the identity of a row.
  auto* marks = new TMultiselectRowsHandler(grid, "КОД");
  dict->First();
  // Toggles the mark of the dataset's current row, so the position of the dataset decides what is
  // marked.
  grid->ChangeRowSelection(0);
  EXPECT_TRUE(grid->IsRowSelected());
  dict->Next();
  EXPECT_FALSE(grid->IsRowSelected());
  grid->ChangeRowSelection(0);
  grid->ChangeRowSelection(0);  // and unmarked again
  EXPECT_EQ(grid->GetSelectedRowsCount(), 1);
  // Replaces the marks instead of adding to them: key 1 was marked before, yet the count below is
  // 2 and not 3.
  grid->SetRowSelection(Keys({"3", "5"}).get());
  // The caller owns the returned object and must free it.
  Owned<TObject> copy(grid->GetRowSelection());
  auto* list = dynamic_cast<TStringList*>(copy.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_NE(list, marks->Marked()) << "a copy for the asker";
  try {
    // An object of the wrong type is refused before the old marks are touched, so 3 and 5 are
    // still marked afterwards.
    grid->SetRowSelection(source.get());
    ADD_FAILURE() << "a data source is no list of keys";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), _SSetRowMarksError);
  }
  EXPECT_EQ(grid->GetSelectedRowsCount(), 2) << "the marks stay";
  grid->RemoveSelection();
  EXPECT_EQ(grid->GetSelectedRowsCount(), 0);
}

}  // namespace
