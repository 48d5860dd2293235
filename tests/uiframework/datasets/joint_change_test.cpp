/*
 * Checks how edits, posts and cancels pass between a master dataset and its detail under the
 * change modes of TMasterDetailDataChangeHandler. The fixture links two guest datasets by record
 * and attaches the handler to the detail; each test then picks a mode and drives one side while
 * watching the state of the other.
 */
#include "uiframework/datasets/joint_change.h"

#include <gtest/gtest.h>

#include "tests/support/guests_dataset.h"
#include "uiframework/datasets/master_detail.h"

namespace {

class JointChange : public ::testing::Test {
 protected:
  void SetUp() override {
    source->SetDataSet(master.get());
    new TMasterDetailLink(detail.get(), dlmByRecord, source.get(), nullptr);
    handler = new TMasterDetailDataChangeHandler(detail.get(), false);
  }

  // Members are destroyed in reverse order: the detail goes first, then the source, then the
  // master they refer to.
  Owned<TArrayDataSet> master = GuestsDataSet();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  Owned<TArrayDataSet> detail = GuestsDataSet();
  TMasterDetailDataChangeHandler* handler = nullptr;
};

TEST_F(JointChange, TheTableSourceModeEditsAndPostsAsOneUnit) {
  EXPECT_EQ(GetMasterDetailDataChangeHandler(detail.get()), handler);
  handler->SetChangeMode(kTableDataSourceChangeMode);
  detail->Edit();
  detail->FieldByName("Room")->SetAsString("101");
  EXPECT_EQ(master->State(), dsEdit);
  EXPECT_TRUE(master->Modified());

  // Posting the master posts the detail as well, so the detail is back in browse state without a
  // Post of its own.
  master->Post();
  EXPECT_EQ(detail->State(), dsBrowse);
  EXPECT_EQ(detail->FieldByName("Room")->AsString(), "101");

  // A detail that cannot be posted keeps the master open and modified.
  detail->Edit();
  detail->FieldByName("Room")->SetAsString("102");
  // Makes the detail's post fail. The exception reaches the caller of the master's Post, and
  // neither side's input is given up.
  detail->FailCommit = true;
  EXPECT_THROW(master->Post(), Exception);
  EXPECT_EQ(master->State(), dsEdit);
  EXPECT_TRUE(master->Modified());
}

TEST_F(JointChange, CancellingTheMasterCancelsTheDetailInEveryMode) {
  for (TMasterDetailChangeModeSet mode :
       {TMasterDetailChangeModeSet{mdcmPresetOnInsert}, kTableDataSourceChangeMode,
        TMasterDetailChangeModeSet{0}}) {
    // Names the mode in a failure message, since all modes share the same checks.
    SCOPED_TRACE(int(mode));
    handler->SetChangeMode(mode);
    master->Edit();
    detail->Edit();
    detail->FieldByName("Room")->SetAsString("9");
    master->Cancel();
    EXPECT_EQ(detail->State(), dsBrowse);
    EXPECT_TRUE(detail->FieldByName("Room")->IsNull());
  }
}

TEST_F(JointChange, SettingTheCurrentModeDoesNothing) {
  TField* room = detail->FieldByName("Room");
  room->SetRequired(true);
  handler->SetChangeMode(mdcmRemoveRequiredFlags);
  EXPECT_FALSE(room->Required());
  // Set back by hand as a marker: if the second call applied the mode again, the flag would be
  // cleared once more.
  room->SetRequired(true);
  handler->SetChangeMode(mdcmRemoveRequiredFlags);
  EXPECT_TRUE(room->Required());

  // Joint change switched on while the detail is edited: the master follows.
  detail->Edit();
  detail->FieldByName("Room")->SetAsString("7");
  EXPECT_EQ(master->State(), dsBrowse);
  handler->SetChangeMode(mdcmRemoveRequiredFlags | mdcmJointChange);
  EXPECT_EQ(master->State(), dsEdit);
  EXPECT_TRUE(master->Modified());
}

}  // namespace
