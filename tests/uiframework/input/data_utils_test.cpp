// The application's answers about storage folders, service connections and
// a dataset's requests, with their defaults.
#include "uiframework/input/data_utils.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "platform/classes/lists.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

class DataUtils : public ::testing::Test {
 protected:
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> others{CreateTable(&connection, "OTHERS")};
};

TEST_F(DataUtils, TheStorageFolderIsTheAnswerOrTheStartFolder) {
  EXPECT_EQ(GetStorageDir("Scans", &connection), StartDirectory);
  const TComEventHandler scans = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_GetStorageDir*>(event.Data);
    if (data->Kind == "Scans") data->Dir = "/srv/scans";
  });
  InstallAppEventHandler(kEvGetStorageDir, scans);
  EXPECT_EQ(GetStorageDir("Scans", &connection), "/srv/scans");
  EXPECT_EQ(GetStorageDir("Letters", &connection), StartDirectory);
  RemoveAppEventHandler(kEvGetStorageDir, scans);
}

TEST_F(DataUtils, AServiceConnectionDefaultsToTheDataSetsOwn) {
  EXPECT_EQ(GetServiceDbConnection(others.get()), &connection);
  static TDBSelectConnection* service = nullptr;
  TDBSelectConnection other{db.db};
  service = &other;
  const TComEventHandler answer = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_GetServiceDbConnection*>(event.Data)->Connection = service;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetServiceDbConnection, answer);
  EXPECT_EQ(GetServiceDbConnection(others.get()), &other);
  RemoveAppEventHandler(kEvGetServiceDbConnection, answer);
}

TEST_F(DataUtils, ADataSetsRequestsAreThoseOfItsListUnlessAHandlerAddsMore) {
  EXPECT_TRUE(GetDataSetRequests(others.get()).empty());
  AddReqStr(others.get(), GetSelectStr("OID", slEqual, 1));
  AddReqStr(others.get(), GetSelectStr("ID", slEqual, 5));
  TStringList* own = GetIRequests(others.get())->GetRequests();
  EXPECT_EQ(GetDataSetRequests(others.get()),
            (std::vector<TObject*>{own->GetObject(0), own->GetObject(1)}));
  const TComEventHandler none = ProcToEventHandler([](void*, TComEvent& event) {
    event.Handled = true;
  });
  InstallEventHandler(others.get(), kEvGetDataSetRequests, none);
  EXPECT_TRUE(GetDataSetRequests(others.get()).empty());
}

}  // namespace
