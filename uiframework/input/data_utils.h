// Small answers that data-bound forms ask of the application: where a kind
// of files is stored, which connection serves a dataset's service data,
// and which requests limit a dataset; and two small makers: one request
// that joins several, and a memory dataset.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"

class TStrings;
class tRootReq;
class TInMemoryDataSet;

// The folder of a kind of stored files (application; data:
// TEvent_GetStorageDir; no default).
inline constexpr std::string_view kEvGetStorageDir = "1SBUSJA61";
struct TEvent_GetStorageDir {
  TCustomConnection* Connection = nullptr;
  std::string Kind;
  std::string Dir;
};
// The connection of a dataset's service data (application; data:
// TEvent_GetServiceDbConnection; default: see GetServiceDbConnection).
inline constexpr std::string_view kEvGetServiceDbConnection = "GCT631XDK";
struct TEvent_GetServiceDbConnection {
  TDataSet* DataSet = nullptr;
  TCustomConnection* Connection = nullptr;
};
// The requests that limit a dataset (on the dataset; data:
// TEvent_GetDataSetRequests; default: every request of its request list).
inline constexpr std::string_view kEvGetDataSetRequests = "CG6JUEAS7";
struct TEvent_GetDataSetRequests {
  TDataSet* DataSet = nullptr;
  std::vector<TObject*>* List = nullptr;
};

// kEvGetStorageDir's answer; the start folder when nobody answers.
std::string GetStorageDir(const std::string& Kind, TCustomConnection* Connection);
// kEvGetServiceDbConnection's answer; unanswered: the application's
// database connection for a nil dataset, else the dataset's connection.
TCustomConnection* GetServiceDbConnection(TDataSet* DataSet);
// kEvGetDataSetRequests; the request objects stay the dataset's.
std::vector<TObject*> GetDataSetRequests(TDataSet* DataSet);

// One root request that holds deep copies of the requests of Requests (its
// objects, in list order) joined by AND, over DataSet's table, or without
// DataSet over the first request's table; nil for a nil or empty list. The
// parameters are renamed "P1", "P2", ... with one count across all the
// requests (their values stay), so that equal names of two requests never
// clash. The caller owns the result (FreeReqHandle). A failure frees what
// was built and passes on.
tRootReq* CreateCompositeRequest(TStrings* Requests, TDataSet* DataSet);

// A new memory dataset owned by Owner (nil: by the caller).
TInMemoryDataSet* CreateMemoryDataSet(TComponent* Owner);
