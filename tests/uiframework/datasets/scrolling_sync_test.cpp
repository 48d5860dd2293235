/*
 * Covers two data sets over the same guests, a grid and a card, kept on the same record by a
 * synchronizer. Either side may move and the other follows; a pending card edit is posted first.
 * The grid logs how it was brought up to date, and two counters on its master controller tell
 * selection notices from record notices.
 */
#include "uiframework/datasets/scrolling_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "tests/support/guests_dataset.h"
#include "tests/support/requery_dataset.h"
#include "uiframework/datasets/master_controller.h"

namespace {

void Count(void* counter, TComEvent&) { ++*static_cast<int*>(counter); }

// Called once for each side, so grid and card start with equal rows and can be matched by ID.
Owned<TRequeryDataSet> Rows() {
  return GuestsDataSet<TRequeryDataSet>({{Variant(1), Variant("Анна"), Null()},
                                         {Variant(2), Variant("Борис"), Null()},
                                         {Variant(3), Variant("Вера"), Null()}});
}

class ScrollingSync : public ::testing::Test {
 protected:
  void SetUp() override {
    sync = new TDefaultScrollingSynchronizer(grid.get(), card.get(), "", "GUESTS", "");
    InstallEventHandler(GetMasterController(grid.get()), kEvMasterSelectionChanged,
                        ProcToEventHandler(&selections, &Count));
    InstallEventHandler(GetMasterController(grid.get()), kEvMasterRecordChanged,
                        ProcToEventHandler(&records, &Count));
  }

  Owned<TRequeryDataSet> grid = Rows();
  Owned<TRequeryDataSet> card = Rows();
  TScrollingSynchronizer* sync = nullptr;
  int selections = 0, records = 0;
};

TEST_F(ScrollingSync, TheCardFollowsTheGridAfterSettlingItsChange) {
  TScrollingSynchronizer* found = nullptr;
  ASSERT_TRUE(TryGetSynchronizer(card.get(), found));
  EXPECT_EQ(found, sync);

  // The edit is left open on purpose: moving the grid must post it before the card goes to record
  // 2, or the new room would be lost.
  card->Edit();
  card->FieldByName("Room")->SetAsString("101");
  grid->Next();
  EXPECT_EQ(card->State(), dsBrowse);  // posted before the grid moved
  EXPECT_EQ(card->FieldByName("ID")->AsInteger(), 2);
  card->First();
  EXPECT_EQ(card->FieldByName("Room")->AsString(), "101");
  EXPECT_EQ(grid->FieldByName("ID")->AsInteger(), 1);  // the card's own move leads the grid
  EXPECT_EQ(grid->Calls.back(), "add 1");
}

TEST_F(ScrollingSync, ANewCardRecordRepositionsTheGridWithOneSelectionNotice) {
  card->Append();
  card->FieldByName("ID")->SetAsInteger(4);
  card->Post();
  // The new ID 4 is not in the grid yet, so the grid is requeried with that record added. The
  // whole step must show as one selection notice and no record notice.
  EXPECT_EQ(grid->Calls, std::vector<std::string>{"add 4"});
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(records, 0);

  grid->Calls.clear();
  card->Edit();
  card->FieldByName("Room")->SetAsString("7");
  card->Post();  // an edited record refreshes the grid in place
  EXPECT_EQ(grid->Calls, std::vector<std::string>{"refresh"});
}

TEST_F(ScrollingSync, ACancelInTheCardLeavesTheGridAlone) {
  grid->Last();
  // Last may itself leave entries in the log, so it is cleared to show only what the append and
  // its cancel do.
  grid->Calls.clear();
  card->Append();
  card->Cancel();
  EXPECT_TRUE(grid->Calls.empty());
  EXPECT_EQ(grid->FieldByName("ID")->AsInteger(), 3);
}

}  // namespace
