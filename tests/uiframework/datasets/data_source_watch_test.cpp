#include "uiframework/datasets/data_source_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "tests/support/array_dataset.h"

namespace {

// A link between two sources, each with its dataset, and the datasets that
// the link's inspector announced.
class DataSourceInspectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sourceA_->SetDataSet(dataSetA_.get());
    link_->SetDataSource(sourceA_.get());
    inspector_ = GetDataSourceInspector(link_.get());
    InstallEventHandler(inspector_, kEvInspectedDataSetChanged,
                        ProcToEventHandler(&announced_, [](void* list, TComEvent& Event) {
                          static_cast<std::vector<TDataSet*>*>(list)->push_back(
                              static_cast<TEvent_InspectedDataSetChanged*>(Event.Data)->DataSet);
                        }));
  }

  Owned<TArrayDataSet> dataSetA_ = MakeOwned<TArrayDataSet>();
  Owned<TArrayDataSet> dataSetB_ = MakeOwned<TArrayDataSet>();
  Owned<TDataSource> sourceA_ = MakeOwned<TDataSource>(nullptr);
  Owned<TDataSource> sourceB_ = MakeOwned<TDataSource>(nullptr);
  Owned<TDataLink> link_ = MakeOwned<TDataLink>();
  TDataSourceInspector* inspector_ = nullptr;
  std::vector<TDataSet*> announced_;
};

TEST_F(DataSourceInspectorTest, OneInspectorPerLink) {
  EXPECT_EQ(GetDataSourceInspector(link_.get()), inspector_);
  EXPECT_EQ(inspector_->DataLink(), link_.get());
  EXPECT_EQ(kEvFindDataSourceInspector, "L3JKPTGU2");
  EXPECT_EQ(kEvInspectedDataSetChanged, "4EI9SILQ2");
}

TEST_F(DataSourceInspectorTest, AnnouncesTheDataSetOfANewSourceAndOfTheSource) {
  sourceA_->SetDataSet(dataSetB_.get());
  EXPECT_EQ(announced_, (std::vector<TDataSet*>{dataSetB_.get()}));
  sourceB_->SetDataSet(dataSetA_.get());
  link_->SetDataSource(sourceB_.get());
  EXPECT_EQ(announced_, (std::vector<TDataSet*>{dataSetB_.get(), dataSetA_.get()}));
  // The link went on to its new source: the old one is no longer followed.
  sourceA_->SetDataSet(nullptr);
  EXPECT_EQ(announced_.size(), 2u);
  EXPECT_EQ(link_->DataSet(), dataSetA_.get());
}

TEST_F(DataSourceInspectorTest, SourceWithoutDataSetIsSilentUntilItGetsOne) {
  link_->SetDataSource(sourceB_.get());
  EXPECT_TRUE(announced_.empty());
  sourceB_->SetDataSet(dataSetB_.get());
  EXPECT_EQ(announced_, (std::vector<TDataSet*>{dataSetB_.get()}));
}

TEST_F(DataSourceInspectorTest, FreedSourceIsForgottenAndTheInspectorDiesWithTheLink) {
  sourceA_.reset();
  link_->SetDataSource(sourceB_.get());
  bool inspectorFreed = false;
  InstallEventHandler(inspector_, kEvBeforeFree,
                      ProcToEventHandler(&inspectorFreed, [](void* f, TComEvent&) {
                        *static_cast<bool*>(f) = true;
                      }));
  link_.reset();
  EXPECT_TRUE(inspectorFreed);
}

}  // namespace
