#include "uiframework/datasets/config_dataset.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/fconfig.h"

namespace {

void DefineThreshold(void*, TComEvent& event) {
  static_cast<TEvent_ConfigDefine*>(event.Data)->Record->AddField(indLongInt, 5, "LIMIT", "Порог", "");
}

class ConfigDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAppEventHandler(kEvConfigDefine, define);
    InitConfigure();
  }
  void TearDown() override {
    DoneConfigure();
    RemoveAppEventHandler(kEvConfigDefine, define);
  }
  TComEventHandler define = ProcToEventHandler(nullptr, &DefineThreshold);
};

TEST_F(ConfigDataSet, OnePerRecordUntilItGoes) {
  TTestConnection connection;
  TMeridDB_Record* first = GetConfigRecord(&connection);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Active());
  EXPECT_NE(first->FindField("LIMIT"), nullptr);
  EXPECT_EQ(GetConfigRecord(&connection), first);
  FreeObject(first);
  TMeridDB_Record* second = GetConfigRecord(&connection);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(FConfigure->get_Attr(kConfigDataSetAttr).IsNull());
  DoneConfigure();  // the record's end takes the dataset with it
}

TEST_F(ConfigDataSet, TheConnectionsEndTakesTheDataSet) {
  auto connection = MakeOwned<TTestConnection>();
  ASSERT_NE(GetConfigRecord(connection.get()), nullptr);
  connection.reset();
  EXPECT_TRUE(FConfigure->get_Attr(kConfigDataSetAttr).IsNull());
}

TEST(ConfigDataSetNone, NilWithoutAConfigurationRecord) {
  DoneConfigure();
  TTestConnection connection;
  EXPECT_EQ(GetConfigRecord(&connection), nullptr);
}

}  // namespace
