/*
 * Checks when a detail data set is requeried after its master moves: at once with one handler, at
 * an idle turn with the other. The fixture links master and detail by record, each test attaches a
 * handler to the detail, and the master's Next() sets the change off. TurnsUntilRequery then
 * drives the idle manager by hand and reads the outcome from the detail's Requeries counter, so a
 * test needs no message loop.
 */
#include "uiframework/datasets/detail_requery.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/guests_dataset.h"
#include "tests/support/requery_dataset.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/requests/temp_requests.h"

namespace {

class DetailRequery : public ::testing::Test {
 protected:
  void SetUp() override {
    source->SetDataSet(master.get());
    new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), nullptr);
  }
  void TearDown() override { SetComeBackgroundTime(); }
  // Idle turns until the detail was requeried; 0 when it was not within
  // `limit`.
  int TurnsUntilRequery(int limit) {
    // The count is taken afresh on each call, so a requery that ran before the call does not count
    // as one of its turns.
    const int before = detail->Requeries;
    for (int turn = 1; turn <= limit; ++turn) {
      GetIdleManager(nullptr)->Perform();
      if (detail->Requeries > before) return turn;
    }
    return 0;
  }

  // Members are destroyed in reverse order, so the detail goes before the source and the master it
  // is linked to.
  Owned<TArrayDataSet> master = GuestsDataSet({{Variant(1), Variant("Анна"), Null()},
                                               {Variant(2), Variant("Борис"), Null()},
                                               {Variant(3), Variant("Вера"), Null()}});
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  Owned<TRequeryDataSet> detail = GuestsDataSet<TRequeryDataSet>();
};

TEST_F(DetailRequery, AtOnce) {
  new TDetailRequeryHandler(detail.get());
  master->Next();
  EXPECT_EQ(detail->Requeries, 1);
}

TEST_F(DetailRequery, AtAnIdleTurnAndAtTheLatestAtThe26thWhileTheUserIsActive) {
  auto* handler = new TIdleDetailRequeryHandler(nullptr, detail.get());
  Owned<TComponent> kept = MakeOwned<TComponent>();  // this list leaves its requests to us
  detail->GetRequests()->AddObject("Guests", kept.get());
  detail->GetRequests()->AddObject(std::string(kTempRequestPrefix) + "1", new TComponent);
  master->Next();
  EXPECT_EQ(detail->Requeries, 0);
  EXPECT_TRUE(DetailDataSetNeedUpdate(detail.get()));  // pending
  EXPECT_EQ(TurnsUntilRequery(5), 1);
  EXPECT_FALSE(handler->Pending());
  // The temporary request went (and was freed) before the requery.
  ASSERT_EQ(detail->GetRequests()->Count(), 1);
  EXPECT_EQ(detail->GetRequests()->Get(0), "Guests");

  handler->UseBackgroundTime = true;
  handler->BackgroundTime = 3600000;
  NoteUserActivity();
  master->Next();
  // 25 turns pass unserved while the user counts as active, and the next one serves all the same.
  // The limit of 40 leaves room for a later requery to show up as its own number instead of 0.
  EXPECT_EQ(TurnsUntilRequery(40), 26);
  SetComeBackgroundTime();  // the user pauses: the next turn serves
  master->Next();
  EXPECT_EQ(TurnsUntilRequery(40), 1);
}

TEST_F(DetailRequery, ARequeryByOtherMeansDropsThePendingOne) {
  auto* handler = new TIdleDetailRequeryHandler(nullptr, detail.get());
  master->Next();
  detail->Requery();
  EXPECT_FALSE(handler->Pending());
  EXPECT_EQ(TurnsUntilRequery(3), 0);
  // The one requery is the direct call above; the dropped request added none.
  EXPECT_EQ(detail->Requeries, 1);
}

TEST_F(DetailRequery, WaitsWhileTheDetailIsEdited) {
  auto* handler = new TIdleDetailRequeryHandler(nullptr, detail.get());
  detail->Edit();
  master->Next();
  EXPECT_EQ(TurnsUntilRequery(3), 0);
  // Still pending after three turns without a requery: the request is put off by the edit, not
  // lost, and Cancel() lets the next turn serve it.
  EXPECT_TRUE(handler->Pending());
  detail->Cancel();
  EXPECT_EQ(TurnsUntilRequery(3), 1);

  handler->RequeryInEditState = true;
  detail->Edit();
  master->Next();
  EXPECT_EQ(TurnsUntilRequery(3), 1);
}

}  // namespace
