#include "uiframework/datasets/table_data_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/components/factory.h"
#include "platform/classes/component_state.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_test_connection.h"
#include "tests/support/merid_test_connection.h"
#include "uiframework/datasets/dataset_sync.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/request_presets.h"

namespace {

// Answers every factory question with an empty factory and notes the names
// of the requests that became factories.
struct FactoryRecorder {
  FactoryRecorder() { InstallAppEventHandler(factory::kEvCreateFactoryByObject, handler); }
  ~FactoryRecorder() { RemoveAppEventHandler(factory::kEvCreateFactoryByObject, handler); }
  static void Answer(void* self, TComEvent& event) {
    auto* data = static_cast<factory::TEvent_CreateFactoryByObject*>(event.Data);
    if (static_cast<FactoryRecorder*>(self)->fail) throw EError("no factory");
    data->Result = new factory::tSComponent(data->Owner);
    event.Handled = true;
  }
  bool fail = false;
  TComEventHandler handler = ProcToEventHandler(this, &Answer);
};

TRequeryDataSet* Table(TTableDataSource& source) {
  return static_cast<TRequeryDataSet*>(source.DataSet());
}

TEST(TableDataSource, MakesItsDatasetOnlyForAConnectionWithTheInterface) {
  TTableDataSource source;
  TTestConnection plain;
  source.SetConnection(&plain);
  EXPECT_EQ(source.DataSet(), nullptr);

  TDBTestConnection connection(nullptr);
  source.SetTableName("GUESTS");
  source.SetConnection(&connection);
  ASSERT_NE(source.DataSet(), nullptr);
  EXPECT_EQ(source.DataSet()->Name(), "DataSet");
  EXPECT_EQ(source.Connection(), &connection);
  EXPECT_EQ(source.TableName(), "GUESTS");
  TDataSet* made = source.DataSet();
  source.SetConnection(&connection);  // the same: the dataset stays, set up once
  EXPECT_EQ(source.DataSet(), made);
  made->Open();
  bool needs = false;
  SendEvent(made, kEvDetailDoUpdate, nullptr);
  SendEvent(made, kEvDetailNeedUpdate, &needs);
  EXPECT_TRUE(needs);
  for (int turn = 0; turn < 3 && Table(source)->Requeries == 0; ++turn) GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(Table(source)->Requeries, 1);
  source.SetConnection(nullptr);
  EXPECT_EQ(source.DataSet(), nullptr);
}

TEST(TableDataSource, ActiveWhileLoadingOpensAfterLoadedThroughTheIdleOpener) {
  TDBTestConnection connection(nullptr);
  for (bool noIdleOpen : {false, true}) {
    SCOPED_TRACE(noIdleOpen);
    TTableDataSource source;
    source.SetConnection(&connection);
    source.SetNoIdleOpen(noIdleOpen);
    source.SetComponentState(csLoading, true);
    source.SetActive(true);
    EXPECT_TRUE(source.Active());
    EXPECT_FALSE(source.DataSet()->Active());
    source.Loaded();
    EXPECT_EQ(source.DataSet()->Active(), noIdleOpen);
    GetIdleManager(&source)->Perform();
    EXPECT_TRUE(source.DataSet()->Active());
  }
}

TEST(TableDataSource, JointChangeAndReadOnlyExcludeEachOther) {
  TDBTestConnection connection(nullptr);
  TTableDataSource source;
  source.SetConnection(&connection);
  source.SetReadOnly(true);
  source.SetJointChange(true);
  EXPECT_FALSE(source.ReadOnly());
  TMasterDetailDataChangeHandler* handler = GetMasterDetailDataChangeHandler(source.DataSet());
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->ChangeMode(), kTableDataSourceChangeMode);
  EXPECT_NE(GetDataSetRequestPresets(source.DataSet()), nullptr);
  source.SetReadOnly(true);
  EXPECT_FALSE(source.JointChange());
  EXPECT_EQ(GetMasterDetailDataChangeHandler(source.DataSet()), nullptr);
  EXPECT_EQ(GetDataSetRequestPresets(source.DataSet()), nullptr);
}

TEST(TableDataSource, RequestsBecomeFactoriesExceptTheProgramsOwn) {
  FactoryRecorder factories;
  dbtest::EngineDb db;
  TDBTestConnection connection(db.db);
  connection.Open();
  Owned<TComponent> storage = MakeOwned<TComponent>();
  TComponent kept, own;  // the requests outlive the data source
  TTableDataSource source;
  source.SetRequestsStorage(storage.get());
  source.SetConnection(&connection);
  Table(source)->GetRequests()->AddObject("Guests", &kept);
  Table(source)->GetRequests()->AddObject("ads5lrzpd_sync", &own);
  source.SaveRequestsToFactories();
  ASSERT_EQ(storage->ComponentCount(), 1);
  EXPECT_EQ(storage->Components(0)->Name(), "Guests");

  // A disconnect clears the requests, also when saving one fails.
  factories.fail = true;
  source.DataSet()->Open();
  EXPECT_THROW(connection.Close(), Exception);
  EXPECT_EQ(Table(source)->GetRequests()->Count(), 0);
}

}  // namespace

namespace {

TEST(DataSetSynchronizer, OneRequestPerNameThenRequeryOrOpen) {
  dbtest::EngineDb db;
  TDBTestConnection connection(db.db);
  Owned<TDataSet> table(connection.CreateDataSet(nullptr, false));
  auto* ds = static_cast<TRequeryDataSet*>(table.get());
  ds->SetTableName("MAIN");
  ComPtr<IScrollSynchronize> sync(new TDataSetSynchronizer(ds));
  sync->SyncByKeyValue("ID", Variant(5));
  EXPECT_TRUE(ds->Active());  // opened
  sync->SyncByKeyValue("ID", Variant(6));
  sync->SyncByRecID("3");
  EXPECT_EQ(ds->Requeries, 2);
  TStringList* requests = ds->GetRequests();
  ASSERT_EQ(requests->Count(), 2);
  EXPECT_EQ(requests->Get(0), kSyncByKeyRequest);
  EXPECT_EQ(requests->Get(1), kSyncByRecIdRequest);
  EXPECT_THROW(sync->SyncByKeyValue("NOPE", Variant(1)), Exception);
  for (int i = 0; i < requests->Count(); ++i) FreeObject(requests->GetObject(i));
}

}  // namespace
