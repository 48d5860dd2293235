// The application's answers about storage folders, service connections and
// a dataset's requests, with their defaults.
#include "uiframework/input/data_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_conv.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_dataset.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

class DataUtils : public ::testing::Test {
 protected:
  // Members are built from the top down and destroyed in reverse, so the table goes before its
  // connection and the connection before the database.
  dbtest::EngineDb db;
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> others{CreateTable(&connection, "OTHERS")};
};

TEST_F(DataUtils, TheStorageFolderIsTheAnswerOrTheStartFolder) {
  EXPECT_EQ(GetStorageDir("Scans", &connection), StartDirectory);
  // Answers for "Scans" only. For another kind Dir is left untouched, which is how "Letters" still
  // gets the start folder.
  const TComEventHandler scans = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<TEvent_GetStorageDir*>(event.Data);
    if (data->Kind == "Scans") data->Dir = "/srv/scans";
  });
  InstallAppEventHandler(kEvGetStorageDir, scans);
  EXPECT_EQ(GetStorageDir("Scans", &connection), "/srv/scans");
  EXPECT_EQ(GetStorageDir("Letters", &connection), StartDirectory);
  // The handler is installed for the whole application and would go on answering in later tests.
  // It is kept in a constant so that the same value can be removed.
  RemoveAppEventHandler(kEvGetStorageDir, scans);
}

TEST_F(DataUtils, AServiceConnectionDefaultsToTheDataSetsOwn) {
  EXPECT_EQ(GetServiceDbConnection(others.get()), &connection);
  // Static because the handler's lambda captures nothing and can still reach it. It is assigned
  // separately below, since the initialiser runs only once while the connection is new in each
  // run.
  static TDBSelectConnection* service = nullptr;
  TDBSelectConnection other{db.db};
  service = &other;
  const TComEventHandler answer = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_GetServiceDbConnection*>(event.Data)->Connection = service;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetServiceDbConnection, answer);
  EXPECT_EQ(GetServiceDbConnection(others.get()), &other);
  // Must be removed before the local connection goes out of scope, as the handler hands out a
  // pointer to it.
  RemoveAppEventHandler(kEvGetServiceDbConnection, answer);
}

TEST_F(DataUtils, ADataSetsRequestsAreThoseOfItsListUnlessAHandlerAddsMore) {
  EXPECT_TRUE(GetDataSetRequests(others.get()).empty());
  AddReqStr(others.get(), GetSelectStr("OID", slEqual, 1));
  AddReqStr(others.get(), GetSelectStr("ID", slEqual, 5));
  // The comparison is by pointer: the answer holds the very objects of the dataset's own list, in
  // list order, not copies.
  TStringList* own = GetIRequests(others.get())->GetRequests();
  EXPECT_EQ(GetDataSetRequests(others.get()),
            (std::vector<TObject*>{own->GetObject(0), own->GetObject(1)}));
  // Marks the event handled without adding a request. The two requests in the list are then not
  // reported either, so a handled event replaces the default answer.
  const TComEventHandler none =
      ProcToEventHandler([](void*, TComEvent& event) { event.Handled = true; });
  InstallEventHandler(others.get(), kEvGetDataSetRequests, none);
  EXPECT_TRUE(GetDataSetRequests(others.get()).empty());
}

// A root over OTHERS: OID = :first and ID = :second, the parameters'
// values given.
tRootReq* TwoParamRequest(TDataSet* others, const char* first, int32_t firstValue,
                          const char* second, int32_t secondValue) {
  // Builds the parameter record in the order first, second, but adds the condition on ID, which
  // uses the second, before the one on OID. Record order and condition order therefore differ, and
  // a numbering taken from the conditions would give other values. The caller owns the returned
  // root.
  ComPtr<ITableSpec> spec;
  TryGetDataSetTableSpec(others, spec);
  auto* table = dynamic_cast<TSubSchema*>(spec.get());
  tRootReq* root = NewRootReq(table, rqAnd);
  auto params = MakeOwned<tMemRecord>(0, "", "");
  params->AddField(indLongInt, 0, first, "", "");
  params->AddField(indLongInt, 0, second, "", "");
  // The fields must all be added before the record is allocated, and the values can be set only
  // after that. Field numbers start at 1.
  params->AllocateRecord();
  params->SetAsIntegerByNumber(1, firstValue);
  params->SetAsIntegerByNumber(2, secondValue);
  // The root takes over the record here, hence the release.
  root->SetParamRec(params.release());
  NewRequest(root, slEqual, nullptr, static_cast<int16_t>(mdbapi::FieldNum(table, "ID")),
             NewPLimit(0, second), nullptr);
  NewRequest(root, slEqual, nullptr, static_cast<int16_t>(mdbapi::FieldNum(table, "OID")),
             NewPLimit(0, first), nullptr);
  root->SetUp();
  return root;
}

// Called by ForBranch for each node, with data pointing to a vector of strings. Nodes that are not
// limit conditions, and limits that are not parameters, are passed over.
void CollectParamNames(tRequest* node, void* data) {
  auto* limits = dynamic_cast<tLimitReq*>(node);
  if (limits == nullptr) return;
  if (auto* p = dynamic_cast<taParamLimit*>(limits->LoLimit()))
    static_cast<std::vector<std::string>*>(data)->push_back(p->ParamName());
}

// The second request's parameter "P1" is renamed after the first's "A"
// took that name: the two stay apart.
TEST_F(DataUtils, ACompositeRequestNumbersTheParametersOfItsRequestsInListOrder) {
  TStringList requests;
  // With no requests there is nothing to compose: an empty list and a null list both give null.
  EXPECT_EQ(CreateCompositeRequest(&requests, others.get()), nullptr);
  EXPECT_EQ(CreateCompositeRequest(nullptr, nullptr), nullptr);
  Owned<tRootReq> first(TwoParamRequest(others.get(), "A", 10, "B", 20));
  Owned<tRootReq> second(TwoParamRequest(others.get(), "B", 30, "P1", 40));
  requests.AddObject("Первый", first.get());
  requests.AddObject("Второй", second.get());
  // The second round passes no dataset and must give the same result.
  for (TDataSet* dataSet : {others.get(), static_cast<TDataSet*>(nullptr)}) {
    TObject* made = CreateCompositeRequest(&requests, dataSet);
    auto* root = dynamic_cast<tRootReq*>(made);
    ASSERT_NE(root, nullptr);
    tIARecord* params = root->ParamRec();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->FieldNum(), 4);
    // The fields A = 10, B = 20, B = 30, P1 = 40 become P1 to P4 with values 10 to 40. The two Bs
    // are kept apart, and the old P1 ends up as P4.
    for (int16_t n = 1; n <= 4; ++n) {
      EXPECT_EQ(params->FieldName(n), "P" + std::to_string(n));
      EXPECT_EQ(params->GetAsIntegerByNumber(n), 10 * n);
    }
    std::vector<std::string> used;
    ForBranch(root, &CollectParamNames, &used);
    // The walk meets the conditions in their own order, ID before OID, so the names are sorted
    // before comparing. Each new name must be used exactly once.
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
    FreeReqHandle(made);
  }
  EXPECT_EQ(first->ParamRec()->FieldName(1), "A") << "the requests given stay as they were";
  EXPECT_EQ(second->ParamRec()->FieldName(2), "P1");
}

// A parameter rebuilt after its table (as a recovered stored request's
// are) answers by its stored name as an alias; numbering renames that
// name, so the condition and the field keep meeting.
TEST_F(DataUtils, ACompositeRequestNumbersAParameterRebuiltAfterItsTable) {
  // The first parameter is named after a column of OTHERS, so the rebuilding below ties it to that
  // column; "X" matches none.
  Owned<tRootReq> request(TwoParamRequest(others.get(), "OID", 10, "X", 20));
  tIARecord* params = request->ParamRec()->CopyIRec().release();
  mdbapi::ReCreateRec(request->GetTable(), params);
  request->SetParamRec(params);
  // Repeated because the parameter record was replaced after the request had first been set up.
  request->SetUp();
  // Guards the setup: without the alias the checks below would pass without touching the case they
  // are meant for.
  ASSERT_EQ(params->FieldAliasName(1), "OID") << "rebuilt after OTHERS";
  TStringList requests;
  requests.AddObject("Один", request.get());
  Owned<TObject> made(CreateCompositeRequest(&requests, others.get()));
  auto* root = dynamic_cast<tRootReq*>(made.get());
  ASSERT_NE(root, nullptr);
  std::vector<std::string> used;
  ForBranch(root, &CollectParamNames, &used);
  std::sort(used.begin(), used.end());
  EXPECT_EQ(used, (std::vector<std::string>{"P1", "P2"}));
  // Looking up the new name leads to field 1, which still holds the 10 given for OID.
  EXPECT_EQ(root->ParamRec()->FieldFromName("P1"), 1);
  EXPECT_EQ(root->ParamRec()->GetAsIntegerByNumber(1), 10);
}

TEST_F(DataUtils, AMemoryDataSetBelongsToItsOwner) {
  // The owner lives on the stack and frees the dataset when the test ends, so the test does not
  // free it.
  TComponent owner(nullptr);
  TInMemoryDataSet* made = CreateMemoryDataSet(&owner);
  EXPECT_EQ(made->Owner(), &owner);
}

}  // namespace
