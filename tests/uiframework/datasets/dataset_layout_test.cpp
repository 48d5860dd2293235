#include "uiframework/datasets/dataset_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptions/components/common_registration.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "tests/descriptions/components/layout_test_util.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/db_object_defs.h"

namespace {

using layouttest::AddJoin;

// A dataset that takes layouts: it owns the descriptions it is given and
// logs what it receives.
class TLayoutDataSet : public TArrayDataSet,
                       public ISDataSetLayout,
                       public IMeridOracleDataSet,
                       public IMeridDataSet {
  KALO_CLASS(TLayoutDataSet, TArrayDataSet)
 public:
  ~TLayoutDataSet() override {
    FreeObject(joins);
    FreeObject(sorts);
  }
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    return QueryInterfaceOf<ISDataSetLayout, IMeridOracleDataSet, IMeridDataSet,
                            IDataSetSafeRefresh>(this, iid, out);
  }
  TSDataSetLayoutStateSet GetState() override { return 0; }
  ComPtr<IMeridRequests> GetIMeridRequests() override { return {}; }
  TJoinInfo* GetJoinInfo() override { return joins; }
  TSortInfo* GetSortInfo() override { return sorts; }
  void SetJoinInfo(TJoinInfo* Value) override {
    FreeObject(joins);
    joins = Value;
    received.push_back(Value == nullptr ? "joins nil" : "joins");
  }
  void SetSortInfo(TSortInfo* Value) override {
    FreeObject(sorts);
    sorts = Value;
    received.push_back(Value == nullptr ? "sorts nil" : "sorts");
  }
  void ApplyNewInfo(TSDataSetLayoutState) override {}
  THintFirstRowsUseState GetHintFirstRowsUseState() override { return hint; }
  void SetHintFirstRowsUseState(THintFirstRowsUseState Value) override { hint = Value; }
  void SafeRefresh() override {}
  std::string GetRecId() override { return {}; }
  int32_t AddRecByRecId(const std::string&, bool) override { return 0; }
  TCustomConnection* GetDBConnection() override { return nullptr; }
  std::string GetTableName() override { return {}; }
  void SetDBConnection(TCustomConnection*) override {}
  void SetTableName(const std::string&) override {}
  bool GetEmptyTable() override { return false; }
  void OpenEmpty() override {}
  void PositionOnMainkeyvalue(const Variant&) override {}
  void Rebuild() override { received.push_back("rebuild"); }
  void Requery() override {}
  void ExcludeRow() override {}
  bool GetFullAccessRights() override { return true; }
  void SetFullAccessRights(bool) override {}

  TJoinInfo* joins = nullptr;
  TSortInfo* sorts = nullptr;
  THintFirstRowsUseState hint = hfrus_Default;
  std::vector<std::string> received;
};

TSortInfo* OneSort(const std::string& field) {
  auto* sorts = new TSortInfo;
  auto* item = new tSortItem(sorts);
  item->SetField(field);
  return sorts;
}

TEST(DataSetLayout, TakenFromADataSetAndAppliedOnce) {
  RegisterCommonClasses();  // the copies are made through streams
  TLayoutDataSet source;
  source.joins = new TJoinInfo;
  AddJoin(source.joins, "[A].K", "[B].K");
  source.sorts = OneSort("[B].Name");
  source.hint = hfrus_Use;
  TDataSetLayout layout(nullptr, &source);
  ASSERT_NE(layout.JoinInfo(), nullptr);
  EXPECT_NE(layout.JoinInfo(), source.joins);  // a copy
  EXPECT_TRUE(SameJoinInfo(layout.JoinInfo(), source.joins));
  EXPECT_TRUE(SameSortInfo(layout.SortInfo(), source.sorts));
  EXPECT_EQ(layout.Options(), kOptionFirstRowsHint);

  TLayoutDataSet target;
  target.FieldDefs()->Add("K", ftInteger);
  target.Open();
  layout.Apply(&target);
  EXPECT_EQ(target.received, (std::vector<std::string>{"joins", "sorts", "rebuild"}));
  EXPECT_TRUE(SameSortInfo(target.sorts, source.sorts));
  EXPECT_EQ(target.hint, hfrus_Use);
  EXPECT_EQ(layout.JoinInfo(), nullptr);

  target.received.clear();
  layout.Apply(&target);
  EXPECT_EQ(target.received, (std::vector<std::string>{"joins nil", "sorts nil", "rebuild"}));
  layout.Apply(nullptr);

  // Emptiness: a plain dataset, then the hint, then a description.
  TArrayDataSet plain;
  EXPECT_TRUE(TDataSetLayout::IsEmpty(&plain));
  EXPECT_FALSE(TDataSetLayout::IsEmpty(&target));
  target.hint = hfrus_DontUse;
  EXPECT_TRUE(TDataSetLayout::IsEmpty(&target));
  target.sorts = OneSort("X");
  EXPECT_FALSE(TDataSetLayout::IsEmpty(&target));
}

TEST(DataSetLayout, Options) {
  TDataSetLayout layout;
  layout.AddOption("a");
  layout.AddOption(kOptionFirstRowsHint);
  layout.AddOption("a", "1");  // a bare option takes a value in place
  layout.AddOption("b", "two words");
  std::string value;
  EXPECT_TRUE(layout.IsOptionExist("a", value));
  EXPECT_EQ(value, "1");
  EXPECT_TRUE(layout.IsOptionExist(kOptionFirstRowsHint, value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(layout.IsOptionExist("c"));
  const std::string text = layout.Options();
  EXPECT_EQ(text, std::string("a=1,") + kOptionFirstRowsHint + ",\"b=two words\"");
  TDataSetLayout back;
  back.SetOptions(text);
  EXPECT_EQ(back.Options(), text);
  EXPECT_TRUE(back.IsOptionExist("b", value));
  EXPECT_EQ(value, "two words");
}

TEST(DataSetLayout, StoredLayouts) {
  RegisterCommonClasses();
  RegisterClasses({TDataSetLayout::StaticClass()});
  TDataSetLayout layout;
  auto* joins = new TJoinInfo;
  joins->SetName("Mine");
  AddJoin(joins, "[A].K", "[B].K");
  layout.SetJoinInfo(joins);
  layout.AddOption("x", "1");
  TMemoryStream stream;
  WriteComponentToStream(&stream, &layout);
  EXPECT_EQ(joins->Name(), "Mine");  // its own name is given back

  // No "Sorts" child: no sort description, and nil is applied.
  stream.SetPosition(0);
  Owned<TComponent> read(ReadAllowedComponent(stream, DataSetLayoutClasses()));
  auto* back = As<TDataSetLayout>(read.get());
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->JoinInfo(), nullptr);
  EXPECT_EQ(back->JoinInfo()->Name(), "Joins");
  EXPECT_TRUE(SameJoinInfo(back->JoinInfo(), joins));
  EXPECT_EQ(back->SortInfo(), nullptr);
  EXPECT_TRUE(back->IsOptionExist("x"));
  TLayoutDataSet target;
  back->Apply(&target);
  EXPECT_EQ(target.received, (std::vector<std::string>{"joins", "sorts nil"}));
  EXPECT_EQ(back->ComponentCount(), 0);  // the dataset owns the joins now

  // Cut short anywhere: an error, and nothing is left behind.
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  for (size_t n = 0; n < bytes.size(); ++n) {
    TMemoryStream cut;
    cut.Write(bytes.data(), static_cast<int32_t>(n));
    cut.SetPosition(0);
    EXPECT_THROW(ReadAllowedComponent(cut, DataSetLayoutClasses()), Exception) << n;
  }

  // A stored layout that carries an object of another kind creates nothing.
  TDataSetLayout foreign;
  auto* link = new TDBObjectPartLinkSpec(&foreign);
  link->SetName("Sorts");
  TMemoryStream bad;
  WriteComponentToStream(&bad, &foreign);
  bad.SetPosition(0);
  EXPECT_THROW(ReadAllowedComponent(bad, DataSetLayoutClasses()), EObjectXML);
}

}  // namespace
