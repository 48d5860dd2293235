#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptions/components/fields_layout.h"
#include "tests/support/guests_dataset.h"
#include "tests/support/error_text.h"
#include "uiframework/datasets/field_copy.h"
#include "uiframework/datasets/field_emptiness.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/modified_field_values.h"
#include "uiframework/datasets/sort_table.h"

namespace {

// A dataset whose layout keeps the sort description it is given.
class TLayoutDataSet : public TArrayDataSet, public ISDataSetLayout {
  KALO_CLASS(TLayoutDataSet, TArrayDataSet)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ISDataSetLayout>(this, iid, out);
  }
  TSDataSetLayoutStateSet GetState() override { return 0; }
  ComPtr<IMeridRequests> GetIMeridRequests() override { return {}; }
  TJoinInfo* GetJoinInfo() override { return nullptr; }
  TSortInfo* GetSortInfo() override { return sort.get(); }
  void SetJoinInfo(TJoinInfo*) override {}
  void SetSortInfo(TSortInfo* Value) override { sort.reset(Value); }
  void ApplyNewInfo(TSDataSetLayoutState) override {}

  Owned<TSortInfo> sort;
};

void NoteForced(void* forced, TDataSet* DataSet) {
  *static_cast<bool*>(forced) = PostDataForced(DataSet);
}

TEST(DatasetHelpers, EmptinessOfListedFields) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  EXPECT_TRUE(FieldsIsNull(ds.get(), {}));
  EXPECT_FALSE(FieldsHasNull(ds.get(), {}));
  EXPECT_TRUE(FieldIsNull(ds.get(), "Room"));
  EXPECT_FALSE(FieldsIsNull(ds.get(), {"Room", "Name"}));
  EXPECT_TRUE(FieldsHasNull(ds.get(), {"Name", "Room"}));
  EXPECT_THROW(FieldIsNull(ds.get(), "Missing"), Exception);
}

TEST(DatasetHelpers, CopiesFieldsUnderTheEmptinessRules) {
  Owned<TArrayDataSet> source = GuestsDataSet();
  struct Case {
    const char* destName;  // nullptr: no value
    bool onlyIntoEmpty;
    bool onlyFromFilled;
    const char* field;  // copied from Source
    std::string expected;
  };
  const Case cases[] = {
      {"Борис", false, false, "Name", "Анна"},
      {"Борис", true, false, "Name", "Борис"},  // the destination holds data
      {nullptr, true, false, "Name", "Анна"},
      {"Борис", false, true, "Room", "Борис"},  // the source holds none
      {"Борис", false, false, "Room", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + (c.destName ? c.destName : "null"));
    Owned<TArrayDataSet> dest = GuestsDataSet();
    dest->Edit();
    if (c.destName != nullptr) {
      dest->FieldByName("Name")->SetAsString(c.destName);
    } else {
      dest->FieldByName("Name")->Clear();
    }
    CopyField(source.get(), dest.get(), c.field, "Name", c.onlyIntoEmpty, c.onlyFromFilled);
    EXPECT_EQ(dest->FieldByName("Name")->AsString(), c.expected);
  }
  Owned<TArrayDataSet> dest = GuestsDataSet();
  dest->Edit();
  dest->FieldByName("ID")->SetAsInteger(7);
  dest->FieldByName("Name")->SetAsString("Борис");
  CopyMatchFields(source.get(), dest.get(), {"name", "ROOM"}, false, false);
  EXPECT_EQ(dest->FieldByName("ID")->AsInteger(), 7);
  EXPECT_EQ(dest->FieldByName("Name")->AsString(), "Анна");
}

TEST(DatasetHelpers, ForcedPostLiftsRequiredFlagsAndPutsThemBack) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  TField* room = ds->FieldByName("Room");
  room->SetRequired(true);

  // Browse state: nothing, also with ReEdit.
  ForcePostData(ds.get(), false, true);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->Log.size(), 0u);

  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Вера");
  EXPECT_THROW(ForcePostData(ds.get(), true, false), Exception);  // Room is required
  bool forcedDuringPost = false;
  ds->SetBeforePost(TDataSetNotifyEvent::FromFunction<&NoteForced>(&forcedDuringPost));
  ForcePostData(ds.get(), false, true);
  EXPECT_TRUE(forcedDuringPost);
  EXPECT_FALSE(PostDataForced(ds.get()));
  EXPECT_TRUE(room->Required());
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_TRUE(ds->Modified());

  // A failed post still gives the flags back and ends the mark.
  ds->FailCommit = true;
  EXPECT_THROW(ForcePostData(ds.get(), false, false), Exception);
  EXPECT_TRUE(room->Required());
  EXPECT_FALSE(PostDataForced(ds.get()));
  EXPECT_EQ(ds->State(), dsEdit);
}

TEST(DatasetHelpers, SortTableHandsPairsToTheLayout) {
  Owned<TLayoutDataSet> ds = GuestsDataSet<TLayoutDataSet>();
  ds->Close();
  SortTable(ds.get(), {"ID", "ascend", "Name", "descend", "Room"});
  ASSERT_NE(ds->sort, nullptr);
  std::vector<tSortItem*> items = ds->sort->Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Name(), "Item0");
  EXPECT_EQ(items[1]->Name(), "Item2");
  EXPECT_EQ(items[0]->Field(), "ID");
  EXPECT_EQ(items[0]->Order(), stAscend);
  EXPECT_EQ(items[1]->Field(), "Name");
  EXPECT_EQ(items[1]->Order(), stDescend);

  EXPECT_EQ(ErrorText([&] { SortTable(ds.get(), {"ID", "Ascend"}); }),
            "Функция SortTable: некорректно задан параметр направления сортировки: Ascend");
  EXPECT_EQ(ds->sort->Items().size(), 2u);  // the layout keeps the last good one
}

TEST(DatasetHelpers, RestoresOnlyFieldsUnchangedSinceTheSave) {
  Owned<TArrayDataSet> ds = GuestsDataSet();
  ds->Edit();
  ds->FieldByName("Name")->SetAsString("Вера");
  ds->FieldByName("Room")->SetAsString("101");
  TModifiedFieldValueStorage storage;
  storage.SaveModifiedFieldValues(ds.get());
  ASSERT_EQ(storage.Saved().size(), 2u);
  EXPECT_EQ(storage.Saved()[0].FieldName, "Name");
  ds->Cancel();
  ds->Edit();
  ds->FieldByName("Room")->SetAsString("202");  // changed since the save
  storage.RestoreModifiedFieldValues(ds.get());
  EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Вера");
  EXPECT_EQ(ds->FieldByName("Room")->AsString(), "202");
}

}  // namespace
