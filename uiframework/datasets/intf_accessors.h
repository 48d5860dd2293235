// The routines through which every layer asks a connection or a dataset for
// a data-access interface (merid_db_intf.h), and the small services built on
// them (table names, record identifiers, safe refreshes, requests).
//
// Each interface comes in a pair: a TryGet form clears its output, asks the
// object (Supports) and answers whether it has the interface; a Get form
// raises EInterfaceNotSupported: "Невозможно извлечь интерфейс <I> из nil"
// for a nil object, otherwise the message of the object's kind (connection,
// dataset, or any object) naming the object's class and the interface.
#pragma once

#include <string>

#include "descriptions/schema/schema_intf.h"
#include "uiframework/datasets/merid_db_intf.h"

// --- Connections ---
bool TryGetIConnection(TObject* Connection, ComPtr<IMeridConnection>& Intf);
ComPtr<IMeridConnection> GetIConnection(TObject* Connection);
bool TryGetIConnectionSupportReadOlnyTransaction(
    TObject* Connection, ComPtr<IConnectionSupportReadOlnyTransaction>& Intf);
ComPtr<IMeridSQLConnection> GetIMeridSQLConnection(TObject* Connection);
bool TryGetISQLSupport(TObject* Connection, ComPtr<ISQLSupport>& Intf);
ComPtr<ISQLSupport> GetISQLSupport(TObject* Connection);
std::string GetSQLSchemaName(TObject* Connection);
// GetAuthorization of the connection; nil and false without the interface or
// without an authorization.
bool TryGetAuthorization(TObject* Connection, TAuthorization*& Authorization);

// --- Datasets ---
// A nil dataset answers false.
bool TryGetIDataSetWithConnection(TObject* DataSet, ComPtr<IDataSetWithConnection>& Intf);
ComPtr<IDataSetWithConnection> GetIDataSetWithConnection(TObject* DataSet);
// Empty and false without the interface.
bool TryGetTableName(TObject* DataSet, std::string& Name);
std::string GetTableName(TObject* DataSet);
void SetTableName(TObject* DataSet, const std::string& Name);
// The table description of a dataset: the one it answers itself
// (TryExtractTableSpec), else its table's in its connection's schema.
bool TryGetDataSetTableSpec(TObject* DataSet, ComPtr<ITableSpec>& Spec);
// The description of a dataset field: the dataset's own answer, else the
// field of that name in the dataset's table (a joined table's field by its
// qualified name in the table's schema).
bool TryGetFieldDescription(TField* Field, ComPtr<IFieldSpec>& Spec);

// Both forms raise the nil message for a nil dataset.
bool TryGetIDataSetRecId(TObject* DataSet, ComPtr<IDataSetRecId>& Intf);
ComPtr<IDataSetRecId> GetIDataSetRecId(TObject* DataSet);
// The current record's identifier.
bool TryGetDataSetRecId(TObject* DataSet, std::string& RecId);
std::string GetDataSetRecId(TObject* DataSet);

bool TryGetIDataSetSafeRefresh(TObject* DataSet, ComPtr<IDataSetSafeRefresh>& Intf);
// SafeRefresh when the dataset has IDataSetSafeRefresh; false otherwise.
bool TrySafeRefresh(TObject* DataSet);
// The same; RecordChanged is set when the record identifier could be taken
// before (IDataSetRecId) and differs after the refresh (case-sensitive).
bool TrySafeRefresh(TObject* DataSet, bool& RecordChanged);
// The same, raising without IDataSetSafeRefresh.
void SafeRefresh(TObject* DataSet);
void SafeRefresh(TObject* DataSet, bool& RecordChanged);

// Takes in what other stations committed to the dataset's table
// (IDataSetOthersCommits); false when it has not changed or the dataset does
// not choose its records from such a table.
bool TakeOthersCommits(TObject* DataSet);
bool TryGetIMeridDataSet(TObject* DataSet, ComPtr<IMeridDataSet>& Intf);
ComPtr<IMeridDataSet> GetIDataSet(TObject* DataSet);
void RequeryDataSet(TObject* DataSet);

ComPtr<IMeridSQLDataSet> GetIMeridSQLDataSet(TObject* DataSet);
void SetSQLText(TObject* DataSet, const std::string& Text);
ComPtr<ISQLParameters> GetSQLParameters(TObject* DataSet);
ComPtr<IMeridOracleDataSet> GetIMeridOracleDataSet(TObject* DataSet);

bool TryGetIDataSetLayout(TObject* DataSet, ComPtr<ISDataSetLayout>& Intf);
ComPtr<ISDataSetLayout> GetIDataSetLayout(TObject* DataSet);
TJoinInfo* GetDataSetJoinInfo(TObject* DataSet);
// The layout takes Info over.
void SetDataSetJoinInfo(TObject* DataSet, TJoinInfo* Info);
TSortInfo* GetDataSetSortInfo(TObject* DataSet);
void SetDataSetSortInfo(TObject* DataSet, TSortInfo* Info);

bool TryGetINeedCalcRecordCount(TObject* DataSet, ComPtr<INeedCalcRecordCount>& Intf);
ComPtr<INeedCalcRecordCount> GetINeedCalcRecordCount(TObject* DataSet);
// Computes the count when Force or not computed yet, then gives it.
bool TryGetTotalRecordCount(TObject* DataSet, int& Count, bool Force);
int GetTotalRecordCount(TObject* DataSet, bool Force);

ComPtr<IScrollSynchronize> GetIScrollSynchronize(TObject* DataSet);
void SyncByRecId(TObject* DataSet, const std::string& RecId);
void SyncByKeyValue(TObject* DataSet, const std::string& KeyField, const Variant& Value);

// --- Requests ---
// The object's own IMeridRequests, or else the one its ISDataSetLayout
// gives.
bool TryGetIRequests(TObject* Object, ComPtr<IMeridRequests>& Requests);
ComPtr<IMeridRequests> GetIRequests(TObject* Object);
// Adds Request under Name to the dataset's request list.
void AddDataSetRequest(TObject* DataSet, const std::string& Name, TObject* Request);
// The same under "MeridDBIntf.AddDataSetRequest_" and a new GUID's text.
void AddDataSetRequest(TObject* DataSet, TObject* Request);
// Takes the request Name out of the dataset's request list and frees it
// unless the list owns (and so freed) it; whether there was one.
bool RemoveDataSetRequest(TObject* DataSet, const std::string& Name);
