// Table datasets of a connection and the requests put on them: the datasets
// that the request-text road opens, checks and empties. Every dataset and
// request returned belongs to the caller; a request handed to a dataset
// belongs to its request list from then on. A function that creates a
// dataset frees it before any error passes on.
#pragma once

#include <string>
#include <vector>

#include "dblayer/requests/req_api_build.h"

class TCustomConnection;
class TComponent;
class TDataSet;
class TObject;
class tRootReq;

// A dataset of TableName made through the connection's IMeridConnection (no
// owner) with its table name set; OpenTable opens it too.
TDataSet* CreateTable(TCustomConnection* Connection, const std::string& TableName);
TDataSet* OpenTable(TCustomConnection* Connection, const std::string& TableName);
// The same, opened empty through its IMeridDataSet: no record is read.
TDataSet* OpenEmptyTable(TCustomConnection* Connection, const std::string& TableName);

// An open dataset of TableName whose request list holds the request of
// Limits (CreateRequest) under a fresh name; with Fields not empty the
// dataset offers only those fields.
TDataSet* SelectByReqStr(TCustomConnection* Connection, const std::string& TableName,
                         const std::string& Limits, const std::vector<std::string>& Fields = {});
// An open dataset of TableName holding the records whose FieldName equals
// Value. The condition is built as a tree with Value in it, never as a
// text, so a value typed by the user cannot change what is selected. A text
// longer than the field selects nothing.
TDataSet* SelectByFieldValue(TCustomConnection* Connection, const std::string& TableName,
                             const std::string& FieldName, const tReqValue& Value);
// True when a record of TableName satisfies Limits; the dataset it asks
// is freed in every case, also when the request cannot be built.
bool CheckByReqStr(TCustomConnection* Connection, const std::string& TableName,
                   const std::string& Limits);
// An open dataset of TableName holding a deep copy of Request (the caller
// keeps its own), or the request stored as the resource ResourceName
// (LoadRequestFromRes with the table).
TDataSet* SelectByRequest(TCustomConnection* Connection, const std::string& TableName,
                          tRootReq* Request);
TDataSet* SelectByRequest(TCustomConnection* Connection, const std::string& TableName,
                          const std::string& ResourceName,
                          const std::vector<TComponent*>& Components = {});
// Adds a request that no record satisfies (an empty text in a nameless
// field) through AddReqStr, then requeries the dataset when open, else
// opens it.
void MakeEmpty(TDataSet* DataSet);
// The request that MakeEmpty adds to DataSet, built once for a caller that
// empties the same dataset again and again (building one parses its text);
// nil for a dataset without IDataSetWithConnection. The caller owns it.
tRootReq* CreateEmptyRequest(TDataSet* DataSet);
// MakeEmpty with a copy of Prepared, which CreateEmptyRequest made for a
// dataset of the same connection and table; a nil Prepared adds no request,
// and neither does emptying a dataset again whose list still holds the copy
// added the last time.
void MakeEmpty(TDataSet* DataSet, tRootReq* Prepared);
