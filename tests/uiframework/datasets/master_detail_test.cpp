/*
 * Checks how movement and edits in a master dataset reach the details linked to it. A master
 * controller turns raw data events into notices about the record and the selection, plus a summary
 * notice for either; links listen according to their mode, and the detail's handler sends an
 * update once its masters allow it. The tests count these events, so the expected numbers are
 * running totals that depend on the order of the steps.
 */
#include "uiframework/datasets/master_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "tests/support/guests_dataset.h"
#include "tests/uiframework/datasets/fields_owner.h"
#include "tests/support/requery_dataset.h"
#include "uiframework/datasets/master_controller.h"
#include "uiframework/input/record_control.h"

namespace {

using mdtest::TFieldsOwner;

// The installer passes the address of an int as the first argument. The event itself is left
// untouched.
void Count(void* counter, TComEvent&) { ++*static_cast<int*>(counter); }

// The rows differ in their values, so each step from one to the next is a real record change.
Owned<TArrayDataSet> Masters() {
  return GuestsDataSet({{Variant(1), Variant("Анна"), Null()},
                        {Variant(2), Variant("Борис"), Variant("101")},
                        {Variant(3), Variant("Вера"), Variant("102")}});
}

// Counts the summary notices of a master controller.
struct NoticeCounter {
  // The handlers keep the addresses of the counters below, so the object must not be copied or
  // moved while the controller sends notices.
  explicit NoticeCounter(TMasterController* c) : controller(c) {
    InstallEventHandler(c, kEvMasterChanged, ProcToEventHandler(&changed, &Count));
    InstallEventHandler(c, kEvMasterRecordChanged, ProcToEventHandler(&records, &Count));
    InstallEventHandler(c, kEvMasterSelectionChanged, ProcToEventHandler(&selections, &Count));
  }
  TMasterController* controller;
  int changed = 0, records = 0, selections = 0;
};

TEST(MasterController, NoticesFollowTheDataEventsAndTheLock) {
  Owned<TArrayDataSet> master = Masters();
  TMasterController* controller = GetMasterController(master.get());
  EXPECT_EQ(GetMasterController(master.get()), controller);
  NoticeCounter n(controller);

  // An event alone is not enough: the controller compares values and stays silent when they are
  // the same.
  master->DataEvent(deDataSetChange, 0);  // the same values
  EXPECT_EQ(n.changed, 0);
  master->Next();
  EXPECT_EQ(n.records, 1);
  EXPECT_EQ(n.changed, 1);
  master->Edit();
  master->FieldByName("Room")->SetAsString("103");
  EXPECT_EQ(n.changed, 2);  // the field change
  master->Post();           // the record's values changed, and the selection
  EXPECT_EQ(n.records, 2);
  EXPECT_EQ(n.selections, 1);
  // Post adds two summary notices to the 2 so far, one for the record and one for the selection.
  EXPECT_EQ(n.changed, 4);

  // Locks nest. After two locks the first UnLock still holds the notice back at 4; the second
  // releases it, giving 5.
  controller->Lock();
  controller->Lock();
  master->Next();
  controller->UnLock(true);
  EXPECT_EQ(n.changed, 4);
  controller->UnLock(true);
  EXPECT_EQ(n.changed, 5);
  EXPECT_EQ(n.records, 3);
  EXPECT_FALSE(controller->IsLocked());

  // A requery gives one selection notice.
  Owned<TRequeryDataSet> requeried = GuestsDataSet<TRequeryDataSet>();
  NoticeCounter r(GetMasterController(requeried.get()));
  requeried->Requery();
  EXPECT_EQ(requeried->Requeries, 1);
  EXPECT_EQ(r.selections, 1);
  EXPECT_EQ(r.changed, 1);
}

class MasterDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    source->SetDataSet(master.get());
    InstallEventHandler(detail.get(), kEvDetailDoUpdate, ProcToEventHandler(&updates, &Count));
  }

  Owned<TArrayDataSet> master = Masters();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  Owned<TRequeryDataSet> detail = GuestsDataSet<TRequeryDataSet>();
  // Names the master field the detail depends on. Lower case is enough to match the field ID.
  TFieldsOwner owner{{"id"}};
  int updates = 0;
};

TEST_F(MasterDetail, LinkModesDecideWhatMovesTheDetail) {
  struct Case {
    TDetailLinkMode mode;
    int afterScroll, afterKeyEdit, afterOtherEdit, afterPost;
  };
  // A post changes the record's values (record changed) and the selection.
  for (Case c : {Case{dlmByRecord, 1, 2, 2, 4}, Case{dlmByDataSet, 0, 1, 1, 2}}) {
    // By record, the scroll gives 1, the ID edit 2, the Room edit nothing, and the post two more:
    // 4. By dataset, the scroll is ignored, the ID edit gives 1 and the post only the selection:
    // 2.
    SCOPED_TRACE(c.mode);
    updates = 0;
    master->First();
    auto* link = new TMasterDetailLink(detail.get(), c.mode, source.get(), &owner);
    master->Next();
    EXPECT_EQ(updates, c.afterScroll);
    master->Edit();
    master->FieldByName("ID")->SetAsInteger(20);  // a master field
    EXPECT_EQ(updates, c.afterKeyEdit);
    master->FieldByName("Room")->SetAsString("9");  // not one
    EXPECT_EQ(updates, c.afterOtherEdit);
    master->Post();
    EXPECT_EQ(updates, c.afterPost);
    // Freed within the pass, so the next mode starts with a single link and the return to the
    // first row is not counted.
    FreeObject(link);
  }
}

TEST_F(MasterDetail, AClosedMasterHoldsTheDetailBack) {
  Owned<TArrayDataSet> closed = Masters();
  closed->Close();
  Owned<TDataSource> closedSource = MakeOwned<TDataSource>();
  closedSource->SetDataSet(closed.get());
  TFieldsOwner other{{}};
  new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), &owner);
  // One closed master is enough to hold the detail back, even though the other one is open and
  // moving.
  new TMasterDetailLink(detail.get(), dlmByRecord, closedSource.get(), &other);
  EXPECT_TRUE(GetMasterDetailHandler(detail.get())->MastersNeedUpdate());
  master->Next();
  EXPECT_EQ(updates, 0);
  // The update that was held back is remembered, not dropped.
  EXPECT_TRUE(DetailDataSetNeedUpdate(detail.get()));
  closed->Open();
  EXPECT_EQ(updates, 1);  // the opened master settles both
}

TEST_F(MasterDetail, RemovingTheLastLinkOfASourceIsAnnounced) {
  int removed = 0;
  InstallEventHandler(detail.get(), kEvMasterSourceRemoved, ProcToEventHandler(&removed, &Count));
  TFieldsOwner second{{}};
  auto* first = new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), &owner);
  auto* other = new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), &second);
  TMasterDetailHandler* handler = GetMasterDetailHandler(detail.get());
  // Sources are counted once however many links use them, which is why freeing the first link
  // announces nothing.
  EXPECT_EQ(handler->MasterSources().size(), 1u);
  FreeObject(first);
  EXPECT_EQ(removed, 0);
  FreeObject(other);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(handler->MasterSources().empty());
  master->Next();
  EXPECT_EQ(updates, 0);
}

TEST_F(MasterDetail, PrepostMastersPostsOnlyInsertingMasters) {
  new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), &owner);
  // A master that is only browsing is left alone, and the detail is not requeried.
  PrepostMasters(detail.get());
  EXPECT_EQ(master->State(), dsBrowse);
  EXPECT_EQ(detail->Requeries, 0);

  master->Append();
  master->FieldByName("ID")->SetAsInteger(4);
  PrepostMasters(detail.get());
  // The new row is really stored, raising the count from 3 to 4, and the detail is requeried
  // against it.
  EXPECT_EQ(master->RecordCount(), 4);
  EXPECT_EQ(master->State(), dsEdit);  // pre-posted, still being input
  EXPECT_EQ(detail->Requeries, 1);
}

TEST_F(MasterDetail, UpdateLinksAnnouncesANewSelection) {
  // This mode ignores scrolling, so the update below can only come from the selection notice.
  new TMasterDetailLink(detail.get(), dlmByDataSet, source.get(), &owner);
  UpdateLinks(source.get());
  EXPECT_EQ(updates, 1);
  // While this attribute is set on the master, UpdateLinks sends nothing and the count stays at 1.
  master->set_Attr(kIdleRefreshingAttr, Variant(true));
  UpdateLinks(master.get());
  EXPECT_EQ(updates, 1);
  EXPECT_THROW(GetIMasterFields(master.get()), EInterfaceNotSupported);
}

}  // namespace
