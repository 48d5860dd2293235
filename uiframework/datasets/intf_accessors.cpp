/*
 * Answers interface requests on connections and datasets through two templates: TryGet, which
 * reports a missing interface as false, and Get, which raises EInterfaceNotSupported. The named
 * routines choose the interface and, in the raising form, the message for the kind of object. The
 * services built on them fetch the interface anew on each call, so nothing is kept here between
 * calls. Lookups of descriptions and requests go in steps: the object's own answer comes first,
 * then what its connection's schema or its layout gives.
 */
#include "uiframework/datasets/intf_accessors.h"

#include "core/sys/guid_string.h"
#include "descriptions/schema/schema_utils.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/sdataset.h"

namespace {

template <class I>
bool TryGet(TObject* obj, ComPtr<I>& intf) {
  // A caller may pass a pointer that still holds another object's interface; after the reset, a
  // false answer for a nil object leaves it empty.
  intf.Reset();
  return obj != nullptr && Supports(obj, I::IID, intf);
}

// A nil object has no class to report, so the message names only the interface. As this never
// returns, callers may use the object right after their check.
template <class I>
[[noreturn]] void RaiseNil() {
  throw EInterfaceNotSupported(Format(_SIntfFromNil, std::string(I::Name).c_str()));
}

// The Get form: `kindMessage` is the message for an object without I.
template <class I>
ComPtr<I> Get(TObject* obj, const char* kindMessage) {
  // The nil check must come first: the message below takes the class name from the object itself.
  if (obj == nullptr) RaiseNil<I>();
  ComPtr<I> intf;
  if (!Supports(obj, I::IID, intf)) {
    throw EInterfaceNotSupported(
        Format(kindMessage, obj->ClassName().c_str(), std::string(I::Name).c_str()));
  }
  return intf;
}

template <class I>
ComPtr<I> GetOfConnection(TObject* obj) {
  return Get<I>(obj, _SConnectionNoIntf);
}
template <class I>
ComPtr<I> GetOfDataSet(TObject* obj) {
  return Get<I>(obj, _SDataSetNoIntf);
}

// Refreshes and compares the record identifiers taken before and after. "A1" before and "A2" after
// sets recordChanged; an identifier missing on either side leaves it false. The result is always
// true, so that TrySafeRefresh can return it directly. The dataset must not be nil, because
// TryGetDataSetRecId raises for nil.
bool RefreshNoted(IDataSetSafeRefresh* refresh, TObject* dataSet, bool& recordChanged) {
  recordChanged = false;
  std::string before;
  bool hadId = TryGetDataSetRecId(dataSet, before);
  refresh->SafeRefresh();
  if (hadId) {
    std::string after;
    recordChanged = TryGetDataSetRecId(dataSet, after) && after != before;
  }
  return true;
}

}  // namespace

bool TryGetIConnection(TObject* Connection, ComPtr<IMeridConnection>& Intf) {
  return TryGet(Connection, Intf);
}
ComPtr<IMeridConnection> GetIConnection(TObject* Connection) {
  return GetOfConnection<IMeridConnection>(Connection);
}
bool TryGetIConnectionSupportReadOlnyTransaction(
    TObject* Connection, ComPtr<IConnectionSupportReadOlnyTransaction>& Intf) {
  return TryGet(Connection, Intf);
}
ComPtr<IMeridSQLConnection> GetIMeridSQLConnection(TObject* Connection) {
  return GetOfConnection<IMeridSQLConnection>(Connection);
}
bool TryGetISQLSupport(TObject* Connection, ComPtr<ISQLSupport>& Intf) {
  return TryGet(Connection, Intf);
}
ComPtr<ISQLSupport> GetISQLSupport(TObject* Connection) {
  return GetOfConnection<ISQLSupport>(Connection);
}
std::string GetSQLSchemaName(TObject* Connection) {
  return GetISQLSupport(Connection)->GetSQLSchemaName();
}
// The output is cleared first, so it is nil whenever the answer is false.
bool TryGetAuthorization(TObject* Connection, TAuthorization*& Authorization) {
  Authorization = nullptr;
  ComPtr<IMeridConnection> intf;
  if (TryGetIConnection(Connection, intf)) Authorization = intf->GetAuthorization();
  return Authorization != nullptr;
}

bool TryGetIDataSetWithConnection(TObject* DataSet, ComPtr<IDataSetWithConnection>& Intf) {
  return TryGet(DataSet, Intf);
}
ComPtr<IDataSetWithConnection> GetIDataSetWithConnection(TObject* DataSet) {
  return GetOfDataSet<IDataSetWithConnection>(DataSet);
}
// True means that the dataset has the interface; the name itself is not checked and may be empty.
bool TryGetTableName(TObject* DataSet, std::string& Name) {
  Name.clear();
  ComPtr<IDataSetWithConnection> intf;
  if (!TryGetIDataSetWithConnection(DataSet, intf)) return false;
  Name = intf->GetTableName();
  return true;
}
std::string GetTableName(TObject* DataSet) {
  return GetIDataSetWithConnection(DataSet)->GetTableName();
}
void SetTableName(TObject* DataSet, const std::string& Name) {
  GetIDataSetWithConnection(DataSet)->SetTableName(Name);
}
bool TryGetDataSetTableSpec(TObject* DataSet, ComPtr<ITableSpec>& Spec) {
  if (TryExtractTableSpec(DataSet, Spec)) return true;
  ComPtr<IDataSetWithConnection> table;
  ComPtr<IMeridConnection> connection;
  // GetDBConnection may give nil here: TryGetIConnection then answers false and the lookup ends.
  if (!TryGetIDataSetWithConnection(DataSet, table) ||
      !TryGetIConnection(table->GetDBConnection(), connection))
    return false;
  ComPtr<IDBSchemaSpec> schema = connection->GetDBSchemaSpec();
  // A connection that gives no schema counts as having no description, and the check keeps the nil
  // pointer from being used.
  return schema && schema->TryGetTableSpecByName(table->GetTableName(), Spec);
}

// Field must not be nil: its dataset and name are read as soon as the field has no description of
// its own.
bool TryGetFieldDescription(TField* Field, ComPtr<IFieldSpec>& Spec) {
  if (TryExtractFieldSpecFromField(Field, Spec)) return true;
  ComPtr<ITableSpec> table;
  return TryGetDataSetTableSpec(Field->DataSet(), table) &&
         TryGetFieldSpecByFieldName(table.get(), Field->FieldName(), Spec);
}

bool TryGetIDataSetRecId(TObject* DataSet, ComPtr<IDataSetRecId>& Intf) {
  // Here nil raises, unlike in the other TryGet forms, and TryGetDataSetRecId raises with it
  // because it goes through this routine.
  if (DataSet == nullptr) RaiseNil<IDataSetRecId>();
  return TryGet(DataSet, Intf);
}
ComPtr<IDataSetRecId> GetIDataSetRecId(TObject* DataSet) {
  return GetOfDataSet<IDataSetRecId>(DataSet);
}
bool TryGetDataSetRecId(TObject* DataSet, std::string& RecId) {
  RecId.clear();
  ComPtr<IDataSetRecId> intf;
  if (!TryGetIDataSetRecId(DataSet, intf)) return false;
  RecId = intf->GetRecId();
  return true;
}
std::string GetDataSetRecId(TObject* DataSet) { return GetIDataSetRecId(DataSet)->GetRecId(); }

bool TryGetIDataSetSafeRefresh(TObject* DataSet, ComPtr<IDataSetSafeRefresh>& Intf) {
  return TryGet(DataSet, Intf);
}

bool TrySafeRefresh(TObject* DataSet) {
  ComPtr<IDataSetSafeRefresh> intf;
  if (!TryGet(DataSet, intf)) return false;
  intf->SafeRefresh();
  return true;
}
bool TrySafeRefresh(TObject* DataSet, bool& RecordChanged) {
  // Set before the lookup, so a dataset that cannot refresh safely also leaves the caller a
  // defined value.
  RecordChanged = false;
  ComPtr<IDataSetSafeRefresh> intf;
  if (!TryGet(DataSet, intf)) return false;
  return RefreshNoted(intf.get(), DataSet, RecordChanged);
}
void SafeRefresh(TObject* DataSet) { GetOfDataSet<IDataSetSafeRefresh>(DataSet)->SafeRefresh(); }
void SafeRefresh(TObject* DataSet, bool& RecordChanged) {
  // The temporary ComPtr lives until the end of the whole statement, so the plain pointer stays
  // valid throughout the refresh. GetTotalRecordCount relies on the same rule.
  RefreshNoted(GetOfDataSet<IDataSetSafeRefresh>(DataSet).get(), DataSet, RecordChanged);
}

bool TakeOthersCommits(TObject* DataSet) {
  ComPtr<IDataSetOthersCommits> intf;
  return TryGet(DataSet, intf) && intf->TakeOthersCommits();
}

bool TryGetIMeridDataSet(TObject* DataSet, ComPtr<IMeridDataSet>& Intf) {
  return TryGet(DataSet, Intf);
}
ComPtr<IMeridDataSet> GetIDataSet(TObject* DataSet) { return GetOfDataSet<IMeridDataSet>(DataSet); }
void RequeryDataSet(TObject* DataSet) { GetIDataSet(DataSet)->Requery(); }

ComPtr<IMeridSQLDataSet> GetIMeridSQLDataSet(TObject* DataSet) {
  return GetOfDataSet<IMeridSQLDataSet>(DataSet);
}
void SetSQLText(TObject* DataSet, const std::string& Text) {
  GetIMeridSQLDataSet(DataSet)->SetSQLText(Text);
}
ComPtr<ISQLParameters> GetSQLParameters(TObject* DataSet) {
  return GetIMeridSQLDataSet(DataSet)->GetParametrs();
}
ComPtr<IMeridOracleDataSet> GetIMeridOracleDataSet(TObject* DataSet) {
  return GetOfDataSet<IMeridOracleDataSet>(DataSet);
}

bool TryGetIDataSetLayout(TObject* DataSet, ComPtr<ISDataSetLayout>& Intf) {
  return TryGet(DataSet, Intf);
}
ComPtr<ISDataSetLayout> GetIDataSetLayout(TObject* DataSet) {
  return GetOfDataSet<ISDataSetLayout>(DataSet);
}
TJoinInfo* GetDataSetJoinInfo(TObject* DataSet) {
  return GetIDataSetLayout(DataSet)->GetJoinInfo();
}
void SetDataSetJoinInfo(TObject* DataSet, TJoinInfo* Info) {
  GetIDataSetLayout(DataSet)->SetJoinInfo(Info);
}
TSortInfo* GetDataSetSortInfo(TObject* DataSet) {
  return GetIDataSetLayout(DataSet)->GetSortInfo();
}
void SetDataSetSortInfo(TObject* DataSet, TSortInfo* Info) {
  GetIDataSetLayout(DataSet)->SetSortInfo(Info);
}

bool TryGetINeedCalcRecordCount(TObject* DataSet, ComPtr<INeedCalcRecordCount>& Intf) {
  return TryGet(DataSet, Intf);
}
ComPtr<INeedCalcRecordCount> GetINeedCalcRecordCount(TObject* DataSet) {
  return GetOfDataSet<INeedCalcRecordCount>(DataSet);
}
namespace {
// Both count routines end here. With force the count is computed on each call; without it, only
// while the interface reports that no count has been calculated.
int TotalCount(INeedCalcRecordCount* intf, bool force) {
  if (force || !intf->GetTotalRecordCountCalculated()) intf->CalcTotalRecordCount();
  return intf->GetTotalRecordCount();
}
}  // namespace
bool TryGetTotalRecordCount(TObject* DataSet, int& Count, bool Force) {
  Count = 0;
  ComPtr<INeedCalcRecordCount> intf;
  if (!TryGetINeedCalcRecordCount(DataSet, intf)) return false;
  Count = TotalCount(intf.get(), Force);
  return true;
}
int GetTotalRecordCount(TObject* DataSet, bool Force) {
  return TotalCount(GetINeedCalcRecordCount(DataSet).get(), Force);
}

// There is no TryGet form for this interface, so both SyncBy routines raise for a dataset that
// does not have it.
ComPtr<IScrollSynchronize> GetIScrollSynchronize(TObject* DataSet) {
  return GetOfDataSet<IScrollSynchronize>(DataSet);
}
void SyncByRecId(TObject* DataSet, const std::string& RecId) {
  GetIScrollSynchronize(DataSet)->SyncByRecID(RecId);
}
void SyncByKeyValue(TObject* DataSet, const std::string& KeyField, const Variant& Value) {
  GetIScrollSynchronize(DataSet)->SyncByKeyValue(KeyField, Value);
}

bool TryGetIRequests(TObject* Object, ComPtr<IMeridRequests>& Requests) {
  if (TryGet(Object, Requests)) return true;
  ComPtr<ISDataSetLayout> layout;
  if (!TryGet(Object, layout)) return false;
  Requests = layout->GetIMeridRequests();
  // The layout may give no requests, so the pointer itself decides the answer; having a layout is
  // not enough.
  return static_cast<bool>(Requests);
}
// Does not use Get, which would ask only the object itself and miss the requests reached through
// its layout.
ComPtr<IMeridRequests> GetIRequests(TObject* Object) {
  if (Object == nullptr) RaiseNil<IMeridRequests>();
  ComPtr<IMeridRequests> requests;
  if (!TryGetIRequests(Object, requests)) {
    throw EInterfaceNotSupported(Format(_SObjectNoIntf, Object->ClassName().c_str(),
                                        std::string(IMeridRequests::Name).c_str()));
  }
  return requests;
}
// Who frees Request later depends on the OwnsObjects setting of the list, as RemoveDataSetRequest
// shows.
void AddDataSetRequest(TObject* DataSet, const std::string& Name, TObject* Request) {
  GetIRequests(DataSet)->GetRequests()->AddObject(Name, Request);
}
void AddDataSetRequest(TObject* DataSet, TObject* Request) {
  // The new GUID keeps unnamed requests from sharing a name. The name is not handed back, so a
  // caller who means to remove the request by name should use the form that takes one.
  AddDataSetRequest(DataSet, "MeridDBIntf.AddDataSetRequest_" + CreateGUIDString(), Request);
}
bool RemoveDataSetRequest(TObject* DataSet, const std::string& Name) {
  TStringList* requests = GetIRequests(DataSet)->GetRequests();
  const int index = requests->IndexOf(Name);
  if (index < 0) return false;
  // The object is read before Delete, since its entry is gone afterwards. If the list owns its
  // objects, Delete has freed the request and the pointer must not be used again; otherwise it is
  // freed here, once.
  TObject* request = requests->GetObject(index);
  requests->Delete(index);
  if (!requests->OwnsObjects()) FreeObject(request);
  return true;
}
