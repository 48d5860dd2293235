#include "uiframework/datasets/virtual_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "tests/support/array_dataset.h"
#include "uiframework/input/record_control.h"

namespace {

// The virtual field V shows the master's Name and is written back to it.
class TNameHandler : public TVirtualFieldsHandler {
  KALO_CLASS(TNameHandler, TVirtualFieldsHandler)
 public:
  explicit TNameHandler(int* copiedBack) : copiedBack_(copiedBack) {}
  void SetVirtualFields() override {
    TVirtualFieldsLink* link = Link();
    link->VirtualFieldsDataSet()->FieldByName("V")->SetAsString(
        link->MasterDataSet()->FieldByName("Name")->AsString());
  }
  void SetFromVirtualFields() override {
    ++*copiedBack_;
    TVirtualFieldsLink* link = Link();
    link->MasterDataSet()->FieldByName("Name")->SetAsString(
        link->VirtualFieldsDataSet()->FieldByName("V")->AsString());
  }

 private:
  int* copiedBack_;
};

struct VirtualFieldsFixture : ::testing::Test {
  void SetUp() override {
    master->FieldDefs()->Add("ID", ftInteger);
    master->FieldDefs()->Add("Name", ftString, 20);
    master->AddRow({Variant(1), Variant(std::string("a"))});
    master->AddRow({Variant(2), Variant(std::string("b"))});
    master->Open();
    for (TArrayDataSet* v : {virt.get(), other.get()}) {
      v->FieldDefs()->Add("V", ftString, 20);
      v->Open();
    }
    masterSource->SetDataSet(master.get());
    virtualSource->SetDataSet(virt.get());
  }
  std::string V(TDataSet* ds = nullptr) {
    return (ds != nullptr ? ds : virt.get())->FieldByName("V")->AsString();
  }
  std::string Name() { return master->FieldByName("Name")->AsString(); }
  // Sources in the usual order, then the handler.
  void Attach() {
    link->set_MasteDataSource(masterSource.get());
    link->set_VirtualFieldsDataSource(virtualSource.get());
    link->set_Handler(new TNameHandler(&copiedBack));
  }

  // Declared first: freed last, after the link has let them go.
  Owned<TArrayDataSet> master = MakeOwned<TArrayDataSet>();
  Owned<TArrayDataSet> virt = MakeOwned<TArrayDataSet>();
  Owned<TArrayDataSet> other = MakeOwned<TArrayDataSet>();
  Owned<TDataSource> masterSource = MakeOwned<TDataSource>();
  Owned<TDataSource> virtualSource = MakeOwned<TDataSource>();
  int copiedBack = 0;
  Owned<TVirtualFieldsLink> link = MakeOwned<TVirtualFieldsLink>();
};

TEST_F(VirtualFieldsFixture, SourcesInEitherOrderAndNil) {
  // The virtual source first: a later change of its dataset is followed.
  link->set_VirtualFieldsDataSource(virtualSource.get());
  link->set_MasteDataSource(masterSource.get());
  link->set_Handler(new TNameHandler(&copiedBack));
  EXPECT_TRUE(link->get_Active());
  EXPECT_EQ(V(), "a");
  EXPECT_EQ(virt->State(), dsBrowse);  // posted with the master in browse
  virtualSource->SetDataSet(other.get());
  EXPECT_EQ(link->VirtualFieldsDataSet(), other.get());
  EXPECT_EQ(V(other.get()), "a");
  master->Next();
  EXPECT_EQ(V(other.get()), "b");

  link->set_MasteDataSource(nullptr);
  EXPECT_EQ(link->MasterDataSet(), nullptr);
  EXPECT_FALSE(link->get_Active());
  EXPECT_EQ(link->get_MasterRecordController(), nullptr);
}

TEST_F(VirtualFieldsFixture, InsertingMasterKeepsTheVirtualRecordInserted) {
  Attach();
  master->Insert();
  link->ReinitRecord();
  EXPECT_EQ(virt->State(), dsInsert);
  master->Cancel();
  EXPECT_EQ(virt->State(), dsBrowse);
}

TEST_F(VirtualFieldsFixture, VirtualChangeEditsTheMasterAndIsCopiedBack) {
  Attach();
  ASSERT_EQ(master->State(), dsBrowse);
  virt->Edit();
  virt->FieldByName("V")->SetAsString("x");
  EXPECT_EQ(master->State(), dsEdit);
  EXPECT_TRUE(master->Modified());
  master->Post();  // copied back once, by the validation
  EXPECT_EQ(copiedBack, 1);
  EXPECT_EQ(Name(), "x");
  EXPECT_EQ(virt->State(), dsBrowse);
}

TEST_F(VirtualFieldsFixture, RefreshKeepsChangesWhoseStoredValueStayed) {
  Attach();
  virt->Edit();
  virt->FieldByName("V")->SetAsString("user");
  // A refresh that reads the same stored record.
  struct Refresh {
    TVirtualFieldsLink* link;
  } same{link.get()};
  SendEventEx(master.get(), kEvSelectiveRefresh, nullptr,
              ProcToEventHandler(&same, [](void* r, TComEvent&) {
                static_cast<Refresh*>(r)->link->ReinitRecord();
              }));
  EXPECT_EQ(virt->State(), dsEdit);
  EXPECT_EQ(V(), "user");

  // A refresh that brings another stored value: the user's edit of it
  // gives way to the new value.
  master->Cancel();
  virt->Edit();
  virt->FieldByName("V")->SetAsString("user");
  struct Changed {
    TArrayDataSet* master;
    TVirtualFieldsLink* link;
  } changed{master.get(), link.get()};
  SendEventEx(master.get(), kEvSelectiveRefresh, nullptr,
              ProcToEventHandler(&changed, [](void* r, TComEvent&) {
                auto* c = static_cast<Changed*>(r);
                c->master->Cancel();
                c->master->Edit();
                c->master->FieldByName("Name")->SetAsString("z");
                c->link->ReinitRecord();
              }));
  EXPECT_EQ(virt->State(), dsEdit);
  EXPECT_EQ(V(), "z");
}

TEST_F(VirtualFieldsFixture, ValidationWithoutVirtualSourceDoesNothingForIt) {
  link->set_MasteDataSource(masterSource.get());
  link->set_Handler(new TNameHandler(&copiedBack));
  GetRecordController(master.get())->ValidateRecord();
  EXPECT_EQ(copiedBack, 0);

  // With it, the virtual record is validated and copied back.
  link->set_VirtualFieldsDataSource(virtualSource.get());
  master->Edit();
  GetRecordController(master.get())->ValidateRecord();
  EXPECT_EQ(copiedBack, 1);
}

}  // namespace
