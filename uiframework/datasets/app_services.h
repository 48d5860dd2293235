// Application-wide data services answered by events, so that higher
// libraries can answer first: dataset creation, the database connection,
// all connections, data existence; and the dataset events for requery and
// request change.
//
// StartAppServices installs the unit's application handlers (the table
// lookup by name for objects with a schema, the cache of the data-existence
// entry); starts and stops are counted.
#pragma once

#include <string>
#include <string_view>

#include "uiframework/datasets/merid_db_intf.h"

// Dataset creation (application list; data: TEvent_CreateDataSet; default:
// the connection's IMeridConnection creates it, then its table name is set).
inline constexpr std::string_view kEvCreateDataSet = "HJ67PX03V";
struct TEvent_CreateDataSet {
  TCustomConnection* Connection = nullptr;
  std::string TableName;
  TComponent* Owner = nullptr;
  bool FullAccessRights = false;
  TDataSet* DataSet = nullptr;  // the result
};
// Every connection component adds itself (application list; data:
// TEvent_FindConnections; no default).
inline constexpr std::string_view kEvFindConnections = "1L24YPJX4";
struct TEvent_FindConnections {
  TConnectionsOpenArray Connections;
};
// The database connection (application list; data:
// TEvent_GetDataBaseConnection; default: the first of GetDbConnections).
inline constexpr std::string_view kEvGetDataBaseConnection = "6F47VFBTK";
struct TEvent_GetDataBaseConnection {
  TCustomConnection* Connection = nullptr;
};
// Whether a component holds data (application list, sent through a cached
// entry; data: TEvent_IsDataExists; default: see IsDataExists).
inline constexpr std::string_view kEvIsDataExists = "F2LG7RL4";
struct TEvent_IsDataExists {
  TComponent* Component = nullptr;
  bool Result = false;
};
// On a dataset, no data: requery it (the sender's default re-executes), its
// requests changed, it was rebuilt.
inline constexpr std::string_view kEvRequeryDataSet = "6FD8C3FYW";
inline constexpr std::string_view kEvDataSetRequestChanged = "7A4DBVD7C";
inline constexpr std::string_view kEvDataSetRebuilt = "KMYLGMPQY";

void StartAppServices();
void StopAppServices();

// Raises EInterfaceNotSupported when the connection has no IMeridConnection
// (in the default) or the new dataset no IDataSetWithConnection.
TDataSet* CreateDataSet(TCustomConnection* Connection, const std::string& TableName,
                        TComponent* Owner, bool FullAccessRights);
TConnectionsOpenArray GetDbConnections();
// Nil when nothing answers.
TCustomConnection* GetDataBaseConnection();
// Default answer: an open dataset with records, a field with data
// (FieldDataExist), false for anything else.
bool IsDataExists(TComponent* Component);
// A non-blob field has data when not null; a text blob when its text
// without blanks is not empty; another blob when its size is above 0.
bool FieldDataExist(TField* Field);
// Callback runs when no handler marks the event handled.
void SendRequeryDataSet(TDataSet* DataSet, const TComEventHandler& Callback);
void SendDataSetRequestChanged(TDataSet* DataSet);
