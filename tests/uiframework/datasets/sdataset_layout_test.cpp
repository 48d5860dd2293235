/*
 * Tests a layout object that tracks which parts of a data set, namely request, sort and joins,
 * have changed but are not yet applied. A change is announced as an event on the data set; unless
 * a listener takes it over, the part is marked pending. A requery clears a pending request, while
 * a rebuild clears all marks. The fixture listens to the announcements and can be told to take
 * them over. The last tests deal with who owns the join objects and the request list.
 */
#include "uiframework/datasets/sdataset_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "tests/support/array_dataset.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/requests/merid_requests.h"

namespace {

constexpr TSDataSetLayoutStateSet kRequest = LayoutStateBit(dslsRequest);
constexpr TSDataSetLayoutStateSet kSort = LayoutStateBit(dslsSort);
constexpr TSDataSetLayoutStateSet kJoin = LayoutStateBit(dslsJoin);

// A dataset with its layout, and a listener that records each announced
// part (and, when asked, takes the change over).
class CustomDataSetLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallEventHandler(dataSet_.get(), kEvDataSetLayoutChanged,
                        ProcToEventHandler(this, &CustomDataSetLayoutTest::Listen));
  }
  static void Listen(void* self, TComEvent& Event) {
    auto* test = static_cast<CustomDataSetLayoutTest*>(self);
    test->announced_.push_back(static_cast<TEvent_DataSetLayoutChanged*>(Event.Data)->Item);
    // Handled follows the test's flag: true means that the listener deals with the change itself,
    // and the layout then leaves the part unmarked.
    Event.Handled = test->takeOver_;
  }
  static void Requeried(void* self, TComEvent&) {
    ++static_cast<CustomDataSetLayoutTest*>(self)->requeries_;
  }

  Owned<TArrayDataSet> dataSet_ = MakeOwned<TArrayDataSet>();
  // Declared after the data set, so the layout is released first and never outlives the object it
  // was built on.
  ComPtr<TCustomDataSetLayout> layout_{new TCustomDataSetLayout(dataSet_.get())};
  std::vector<TSDataSetLayoutState> announced_;
  bool takeOver_ = false;
  int requeries_ = 0;
};

// Each part is one bit, 1 shifted by its ordinal, so the ordinals 0, 1 and 2 give 1, 2 and 4 and a
// set fits in one byte.
TEST(CustomDataSetLayoutState, OneByteBitPerOrdinal) {
  EXPECT_EQ(sizeof(TSDataSetLayoutStateSet), 1u);
  EXPECT_EQ(kRequest, 1);
  EXPECT_EQ(kSort, 2);
  EXPECT_EQ(kJoin, 4);
  EXPECT_EQ(kEvDataSetLayoutChanged, "15M9W49UI");
}

TEST_F(CustomDataSetLayoutTest, SettersMarkTheirPartAndTheRebuildClearsAll) {
  EXPECT_EQ(layout_->GetState(), 0);
  layout_->SetSortInfo(new TSortInfo);
  EXPECT_EQ(layout_->GetState(), kSort);
  auto* joins = new TJoinInfo;
  layout_->SetJoinInfo(joins);
  // Marks add up: 2 for the sort and 4 for the joins give 6, and setting one part does not clear
  // another.
  EXPECT_EQ(layout_->GetState(), kSort | kJoin);
  EXPECT_EQ(announced_, (std::vector<TSDataSetLayoutState>{dslsSort, dslsJoin}));

  // The same object again is no change.
  layout_->SetJoinInfo(joins);
  EXPECT_EQ(announced_.size(), 2u);

  // A requery leaves joins and sorts pending; the rebuild takes all.
  SendRequeryDataSet(dataSet_.get(), ProcToEventHandler(this, &CustomDataSetLayoutTest::Requeried));
  // The handler passed to the requery is the action itself; it runs once, and the marks for sort
  // and joins stay in place.
  EXPECT_EQ(requeries_, 1);
  EXPECT_EQ(layout_->GetState(), kSort | kJoin);
  SendEvent(dataSet_.get(), kEvDataSetRebuilt, nullptr);
  EXPECT_EQ(layout_->GetState(), 0);
}

TEST_F(CustomDataSetLayoutTest, ChangedRequestIsClearedByTheRequeryAfterItRan) {
  SendDataSetRequestChanged(dataSet_.get());
  EXPECT_EQ(layout_->GetState(), kRequest);
  EXPECT_EQ(announced_, (std::vector<TSDataSetLayoutState>{dslsRequest}));

  // The requery itself still sees the request pending.
  TSDataSetLayoutStateSet seen = 0xFF;
  auto probe = [&] { seen = layout_->GetState(); };
  using Probe = decltype(probe);
  // The probe captures locals and cannot become a plain function pointer. Its address travels as
  // the context instead, and a lambda without captures casts it back and calls it.
  SendRequeryDataSet(dataSet_.get(), ProcToEventHandler(&probe, [](void* p, TComEvent&) {
                       (*static_cast<Probe*>(p))();
                     }));
  EXPECT_EQ(seen, kRequest);
  EXPECT_EQ(layout_->GetState(), 0);
}

TEST_F(CustomDataSetLayoutTest, ApplyNewInfoMarksUnlessAListenerTakesItOver) {
  layout_->ApplyNewInfo(dslsSort);
  EXPECT_EQ(layout_->GetState(), kSort);
  takeOver_ = true;
  layout_->ApplyNewInfo(dslsJoin);
  EXPECT_EQ(announced_.back(), dslsJoin);
  // The join was announced but taken over, so the state still holds only the sort.
  EXPECT_EQ(layout_->GetState(), kSort);
}

TEST_F(CustomDataSetLayoutTest, DataSetOwnsWhatItIsGivenAndTheOldIsFreed) {
  auto* first = new TJoinInfo;
  auto* elsewhere = new TComponent(nullptr);
  // This join info starts with another owner, to show that handing it over moves it to the data
  // set rather than leaving it with two owners.
  auto* second = new TJoinInfo(elsewhere);
  layout_->SetJoinInfo(first);
  EXPECT_EQ(first->Owner(), dataSet_.get());
  bool firstFreed = false;
  InstallEventHandler(
      first, kEvBeforeFree,
      ProcToEventHandler(&firstFreed, [](void* f, TComEvent&) { *static_cast<bool*>(f) = true; }));
  layout_->SetJoinInfo(second);
  // Replacing the joins frees the previous object, so a caller must not use its pointer after
  // setting another.
  EXPECT_TRUE(firstFreed);
  EXPECT_EQ(second->Owner(), dataSet_.get());
  EXPECT_EQ(elsewhere->ComponentCount(), 0);
  layout_->SetJoinInfo(nullptr);
  EXPECT_EQ(layout_->GetJoinInfo(), nullptr);
  // Clearing counts as a change too: first, second and null make three announcements.
  EXPECT_EQ(announced_.size(), 3u);
  // Freed by hand because it has no owner; the join info it once held has already moved to the
  // data set.
  FreeObject(elsewhere);
}

TEST_F(CustomDataSetLayoutTest, RequestListIsTheDataSetsOwn) {
  ComPtr<IMeridRequests> requests = layout_->GetIMeridRequests();
  ASSERT_TRUE(requests);
  // Two separate calls must lead to the same list, so a request added through one interface is
  // seen through the other.
  EXPECT_EQ(requests->GetRequests(), layout_->GetIMeridRequests()->GetRequests());
  ComPtr<ISDataSetLayout> intf;
  EXPECT_TRUE(Supports(static_cast<TObject*>(layout_.get()), ISDataSetLayout::IID, intf));
}

}  // namespace
