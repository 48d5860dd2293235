#include "uiframework/forms/closers/master_form_close.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/master_detail.h"

namespace {

// A shown form with a dataset of its own; it counts its close queries and
// the ends of cascades on it, and refuses to close when told.
struct DataForm {
  DataForm() {
    data = new TArrayDataSet(form.get());
    data->FieldDefs()->Add("ID", ftInteger);
    data->Open();
    source = new TDataSource(form.get());
    source->SetDataSet(data);
    form->SetOnCloseQuery(TCloseQueryEvent::Bind<&DataForm::Query>(this));
    InstallEventHandler(form.get(), kEvCloseCascadeEnd, ProcToEventHandler(&ends, Count));
    form->Show();
  }
  void Query(TObject*, bool& CanClose) {
    ++queries;
    CanClose = !refuse;
  }
  static void Count(void* n, TComEvent&) { ++*static_cast<int*>(n); }
  void Refuse(TObject*, TCloseAction&) { throw ESException("Окно не закрыть"); }
  bool InCascade() const {
    Variant v = form->get_Attr(kCloseCascadeAttr);
    return !v.IsNull() && v.ToBoolean();
  }

  Owned<TForm> form = MakeOwned<TForm>();
  TArrayDataSet* data;
  TDataSource* source;
  bool refuse = false;
  int queries = 0;
  int ends = 0;
};

// Makes Detail's dataset a detail of Master's, as a master-detail link does.
void Link(DataForm& detail, DataForm& master) {
  GetMasterDetailHandler(detail.data)->AddMasterDataSource(master.source, master.form.get());
}

}  // namespace

class MasterFormCloseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

// The master asks the detail form once (in its own close query), then closes
// it without asking again; the cascade's marks are gone afterwards and its
// end was told to both forms.
TEST_F(MasterFormCloseTest, ClosingAMasterClosesItsDetailFormsWithoutAskingTwice) {
  DataForm master, first, second;
  auto* h1 = new tfhDetailDataSetCloseFormHandler(first.data);
  new tfhDetailDataSetCloseFormHandler(second.data);
  EXPECT_EQ(h1->Form(), first.form.get());
  Link(first, master);
  Link(second, master);  // the second cascade waits for the first one's end
  master.form->Close();
  EXPECT_FALSE(master.form->Visible());
  for (DataForm* d : {&first, &second}) {
    EXPECT_FALSE(d->form->Visible());
    EXPECT_EQ(d->queries, 1);
    EXPECT_FALSE(d->InCascade());
    EXPECT_GE(d->ends, 1);
  }
  EXPECT_FALSE(master.InCascade());
  EXPECT_FALSE(h1->Handler()->Busy());
}

TEST_F(MasterFormCloseTest, ADetailFormThatRefusesKeepsItsMasterOpen) {
  DataForm master, detail;
  new tfhDetailDataSetCloseFormHandler(detail.data);
  Link(detail, master);
  detail.refuse = true;
  master.form->Close();
  EXPECT_TRUE(master.form->Visible());
  EXPECT_TRUE(detail.form->Visible());
  EXPECT_FALSE(master.InCascade());
  detail.refuse = false;
  master.form->Close();
  EXPECT_FALSE(detail.form->Visible());
}

// A detail form inside its master goes with it; a removed master and a
// source of the detail's own form close nothing.
TEST_F(MasterFormCloseTest, EmbeddedRemovedAndOwnMastersLeaveTheDetailAlone) {
  {
    DataForm master, detail;
    new tfhDetailDataSetCloseFormHandler(detail.data);
    Link(detail, master);
    detail.form->SetParent(master.form.get());
    master.form->Close();
    EXPECT_TRUE(detail.form->Visible());
  }
  {
    DataForm master, detail;
    new tfhDetailDataSetCloseFormHandler(detail.data);
    Link(detail, master);
    GetMasterDetailHandler(detail.data)->RemoveMasterDataSource(master.source, master.form.get());
    master.form->Close();
    EXPECT_TRUE(detail.form->Visible());
    EXPECT_EQ(detail.queries, 0);
  }
  {
    DataForm detail;
    auto* second = new TArrayDataSet(detail.form.get());
    second->FieldDefs()->Add("ID", ftInteger);
    new tfhDetailDataSetCloseFormHandler(second);
    GetMasterDetailHandler(second)->AddMasterDataSource(detail.source, detail.form.get());
    detail.form->Close();
    EXPECT_EQ(detail.queries, 1);
    EXPECT_FALSE(detail.form->Visible());
  }
}

TEST_F(MasterFormCloseTest, AFailingMasterCloseStillEndsTheCascade) {
  DataForm master, detail;
  auto* h = new tfhDetailDataSetCloseFormHandler(detail.data);
  Link(detail, master);
  master.form->SetOnClose(TCloseEvent::Bind<&DataForm::Refuse>(&master));
  EXPECT_THROW(master.form->Close(), ESException);
  EXPECT_FALSE(master.InCascade());
  EXPECT_FALSE(detail.InCascade());
  EXPECT_FALSE(h->Handler()->Busy());
  EXPECT_TRUE(detail.form->Visible());
}

TEST_F(MasterFormCloseTest, HandlersDieWithWhatTheyServe) {
  auto data = MakeOwned<TArrayDataSet>();
  auto* h = new tfhDetailDataSetCloseFormHandler(data.get());
  EXPECT_EQ(h->Form(), nullptr);  // no form: nothing to close
  EXPECT_EQ(h->Handler(), nullptr);
  bool gone = false;
  InstallEventHandler(h, kEvBeforeFree, ProcToEventHandler(&gone, [](void* g, TComEvent&) {
                        *static_cast<bool*>(g) = true;
                      }));
  data.reset();
  EXPECT_TRUE(gone);
  EXPECT_THROW(new tfhMasterFormCloseHandler(nullptr), ESContractViolated);
}
