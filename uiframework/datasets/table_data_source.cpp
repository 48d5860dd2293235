/*
 * A data source that makes its own dataset from the connection it is given and replaces it when
 * the connection changes. Named requests live in the dataset's list while connected and are kept
 * as factory components in a storage component otherwise, so they survive a disconnect, a change
 * of dataset and saving with the form. Values read while the component is loading are held back
 * and applied in Loaded. An optional table spec adds calculated fields, which are created when the
 * dataset binds its fields and filled through events sent on this source.
 */
#include "uiframework/datasets/table_data_source.h"

#include <array>
#include <vector>

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "descriptions/components/factory.h"
#include "descriptions/components/table_factory.h"
#include "descriptions/db_const.h"
#include "platform/classes/component_state.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/detail_requery.h"
#include "uiframework/datasets/idle_open.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/mdb_values.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/sdataset.h"
#include "uiframework/input/request_presets.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/safe_recover.h"

namespace {

// The names of the DB types in the refusal of a field type.
constexpr std::array<const char*, 27> kTypeNames = {
    "",         "ASCII", "Boolean", "Char", "Date",    "Memo",     "Str",      "Time", "WordFlag",
    "ShortInt", "Byte",  "Integer", "Word", "LongInt", "Single",   "Real",     "Comp", "Double",
    "Extended", "Set",   "Period",  "Code", "Binary",  "RecordId", "LargeInt", "Bcd",  "FMTBcd"};

const char* TypeName(uint8_t Type) {
  // The top bit is dropped before the lookup: 147 becomes 19, which is "Set". A code beyond the
  // table gives an empty name.
  uint8_t low = Type & 0x7F;
  return low < kTypeNames.size() ? kTypeNames[low] : "";
}

TField* NewIntegerField(TIntegerField* field, int64_t Min, int64_t Max) {
  field->SetMinValue(Min);
  field->SetMaxValue(Max);
  return field;
}

}  // namespace

TField* CreateFieldByFieldSpec(TComponent* Owner, IFieldSpec* FieldSpec) {
  ComPtr<IDataTypeSpec> type = FieldSpec->GetDataTypeSpec();
  const auto dataType = static_cast<uint8_t>(type->GetTypeId());
  // Owned until the final release, so a failure while sizing or naming the field frees it.
  Owned<TField> field;
  // The field class depends on the low seven bits only, while the size calculation below gets the
  // full type code.
  switch (dataType & 0x7F) {
    case indASCII:
    case indChar:
    case indMemo:
    case indStr:
      field.reset(new TStringField(Owner));
      break;
    case indBoolean:
      field.reset(new TBooleanField(Owner));
      break;
    case indDate:
      field.reset(new TDateField(Owner));
      break;
    case indTime:
      field.reset(new TTimeField(Owner));
      break;
    case indShortInt:
      field.reset(new TSmallintField(Owner));
      break;
    case indByte:
      // A byte uses the wider word field, so its range is narrowed to 0..255 explicitly.
      field.reset(NewIntegerField(new TWordField(Owner), 0, 255));
      break;
    case indInteger:
      field.reset(new TIntegerField(Owner));
      break;
    case indWord:
      field.reset(new TWordField(Owner));
      break;
    // The DB layer keeps Comp as a 64-bit integer: the same field as
    // LongInt and LargeInt.
    case indLongInt:
    case indComp:
    case indLargeInt:
      field.reset(new TLargeintField(Owner));
      break;
    case indDouble:
      field.reset(new TFloatField(Owner));
      break;
    case indBcd:
      field.reset(new TBCDField(Owner));
      break;
    case indFMTBcd:
      field.reset(new TFMTBCDField(Owner));
      break;
    default:
      throw EError(Format(_SCantCreateFieldOfType, TypeName(dataType)));
  }
  const int size = mdb_get_vcl_field_size(dataType, type->GetSize());
  // The size is set only when the type calls for one; otherwise the field keeps its default.
  if (size > 0) field->SetSize(size);
  field->SetFieldName(FieldSpec->GetFieldName());
  return field.release();
}

KALO_PUBLISHED(TTableDataSource) {
  // Read-only: the dataset is made from the connection, never read.
  p.Property("DataSet",
             static_cast<TDataSet* (TTableDataSource::*)() const>(&TTableDataSource::DataSet));
  p.Property("Active", &TTableDataSource::Active, &TTableDataSource::SetActive).Default(0);
  p.Property("TableName", &TTableDataSource::TableName, &TTableDataSource::SetTableName);
  p.Property("Connection", &TTableDataSource::Connection, &TTableDataSource::SetConnection);
  p.Property("JointChange", &TTableDataSource::JointChange, &TTableDataSource::SetJointChange)
      .Default(0);
  p.Property("NoIdleOpen", &TTableDataSource::NoIdleOpen, &TTableDataSource::SetNoIdleOpen)
      .Default(0);
}

TTableDataSource::TTableDataSource(TComponent* AOwner) : TDataSource(AOwner) {}

TTableDataSource::~TTableDataSource() {
  // DestroyDataSet rethrows a failure to save the requests, and an exception must not leave a
  // destructor, so the call runs under LogFailureOf.
  if (DataSet() != nullptr)
    LogFailureOf("TTableDataSource: закрытие набора данных", [&] { DestroyDataSet(); });
}

bool TTableDataSource::Loading() const { return (ComponentState() & csLoading) != 0; }

bool TTableDataSource::Active() const {
  // While loading, an activation that is still waiting already counts as active.
  if (FStoredActive) return true;
  return DataSet() != nullptr && DataSet()->Active();
}

// Needs a dataset; both callers check for one first. In the designer the table opens at once
// instead of through the idle queue.
void TTableDataSource::OpenThroughIdle() {
  if ((ComponentState() & csDesigning) != 0) {
    DataSet()->Open();
  } else {
    IdleOpenTable(this, DataSet(), {}, false, 0);
  }
}

void TTableDataSource::SetActive(bool Value) {
  if (Loading()) {
    FStoredActive = Value;
    return;
  }
  // Cleared before the comparison, because Active() would otherwise answer from the stored flag
  // and not from the dataset.
  FStoredActive = false;
  if (Value == Active() || DataSet() == nullptr) return;
  if (!Value) {
    DataSet()->Close();
    return;
  }
  OpenThroughIdle();
}

void TTableDataSource::Loaded() {
  TDataSource::Loaded();
  // Requests and the table spec are loaded before the dataset opens, since binding the fields on
  // opening reads FTableSpec.
  LoadRequests();
  // The schema is asked only for a stored spec: a connection may have none
  // open yet.
  if (FindComponent(std::string(kTableSpecFactoryName)) != nullptr) {
    ComPtr<IMeridConnection> intf;
    TObject* schema =
        TryGetIConnection(Connection(), intf) ? intf->GetDBSchemaSpecObject() : nullptr;
    FTableSpec.reset(LoadTableSpec(this, schema));
  }
  // The stored flag is taken and cleared first, so that from here on Active() reports the
  // dataset's real state.
  const bool open = FStoredActive;
  FStoredActive = false;
  if (!open || DataSet() == nullptr) return;
  // FNoIdleOpen matters only for this first opening; a later SetActive(true) goes through
  // OpenThroughIdle regardless.
  if (FNoIdleOpen) {
    DataSet()->Open();
  } else {
    OpenThroughIdle();
  }
}

// The connection is not stored here but asked of the dataset, so without a dataset the answer is
// null.
TCustomConnection* TTableDataSource::Connection() const {
  ComPtr<IDataSetWithConnection> intf;
  if (DataSet() == nullptr || !TryGetIDataSetWithConnection(DataSet(), intf)) return nullptr;
  return intf->GetDBConnection();
}

void TTableDataSource::SetConnection(TCustomConnection* Value) {
  // Setting the same connection again keeps the dataset and only reapplies the table name; null or
  // another connection destroys it first.
  if (DataSet() != nullptr && (Value == nullptr || Connection() != Value)) DestroyDataSet();
  // A dataset is set up once: a second set-up would requery it twice.
  if (DataSet() == nullptr && Value != nullptr) {
    CreateDataSet(Value);
    if (DataSet() != nullptr) InitDataSet();
  }
  if (DataSet() == nullptr) return;
  ::SetTableName(DataSet(), FTableName);
}

void TTableDataSource::CreateDataSet(TCustomConnection* Connection) {
  ComPtr<IMeridConnection> intf;
  // A connection without IMeridConnection creates no dataset, so callers must test DataSet()
  // afterwards.
  if (!TryGetIConnection(Connection, intf)) return;
  TDataSet* dataSet = intf->CreateDataSet(this, false);
  SetDataSet(dataSet);
  dataSet->SetName("DataSet");
  InstallEventHandler(dataSet, kEvDataEvent,
                      TComEventHandler::Bind<&TTableDataSource::hnd_DataEvent>(this));
  InstallEventHandler(dataSet, kEvExtractFieldSpecFromField,
                      TComEventHandler::Bind<&TTableDataSource::hnd_FieldSpec>(this));
}

void TTableDataSource::DestroyDataSet() {
  TDataSet* dataSet = DataSet();
  // The dataset goes whether or not its requests could be kept.
  try {
    // Saving must come before the dataset is detached: both the request list and the connection
    // are reached through it.
    SaveRequestsToFactories();
  } catch (...) {
    SetDataSet(nullptr);
    FreeObject(dataSet);
    throw;
  }
  // Detached before it is freed, so that the source never points at a dead dataset.
  SetDataSet(nullptr);
  FreeObject(dataSet);
}

void TTableDataSource::InitDataSet() {
  TDataSet* dataSet = DataSet();
  auto* requery = new TIdleDetailRequeryHandler(nullptr, dataSet);
  requery->UseBackgroundTime = true;
  requery->BackgroundTime = 100;
  // Applies a JointChange that was set before there was a dataset; SetJointChange then only
  // recorded the flag.
  if (FJointChange) SetupJointChange(true);
  SetupEventHandler(dataSet, kEvBindFields,
                    TComEventHandler::Bind<&TTableDataSource::hnd_BindFields>(this), true);
  SetupEventHandler(dataSet, kEvCalcFields,
                    TComEventHandler::Bind<&TTableDataSource::hnd_CalcFields>(this), true);
}

void TTableDataSource::SetupJointChange(bool On) {
  TDataSet* dataSet = DataSet();
  TMasterDetailDataChangeHandler* handler = GetMasterDetailDataChangeHandler(dataSet);
  TDataSetRequestPresets* presets = GetDataSetRequestPresets(dataSet);
  if (!On) {
    FreeObject(handler);
    FreeObject(presets);
    return;
  }
  // Each helper is created only if missing, so switching on twice does not install a second one.
  if (presets == nullptr) new TDataSetRequestPresets(dataSet);
  if (handler == nullptr)
    (new TMasterDetailDataChangeHandler(dataSet, false))->SetChangeMode(kTableDataSourceChangeMode);
}

std::string TTableDataSource::TableName() const {
  // Reads the name from the dataset. A name set earlier waits in FTableName until SetConnection
  // passes it on.
  return DataSet() != nullptr ? GetTableName(DataSet()) : std::string();
}

void TTableDataSource::SetTableName(const std::string& Value) {
  if (Value == FTableName) return;
  FTableName = Value;
  if (DataSet() == nullptr) return;
  // The dataset is closed before its table changes and is not reopened here.
  SetActive(false);
  ::SetTableName(DataSet(), Value);
  // Comes after the name is set, because LoadRequests does nothing without a table name.
  LoadRequests();
}

void TTableDataSource::SetJointChange(bool Value) {
  // The flag is stored after the set-up, so a failure there leaves FJointChange as it was.
  if (Value != FJointChange && DataSet() != nullptr) SetupJointChange(Value);
  FJointChange = Value;
  // Joint change and read-only exclude each other: switching either on switches the other off.
  // Switching joint change off leaves FReadOnly alone, which lets SetReadOnly(true) call this
  // without undoing itself.
  if (Value) FReadOnly = false;
}

void TTableDataSource::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (Value) SetJointChange(false);
}

TComponent* TTableDataSource::RequestsStorage() const {
  // Without a separate storage component, the source itself holds the factories.
  return FRequestsStorage != nullptr ? FRequestsStorage : const_cast<TTableDataSource*>(this);
}

void TTableDataSource::SetRequestsStorage(TComponent* Value) {
  AssignObjRef(this, FRequestsStorage, Value);
}

// May return null, when the dataset offers no request interface; callers check for it.
TStringList* TTableDataSource::RequestList() const {
  ComPtr<IMeridRequests> requests;
  return TryGetIRequests(DataSet(), requests) ? requests->GetRequests() : nullptr;
}

// Requests move in either direction only when the storage has finished loading and the connection
// is open. Otherwise saving and loading quietly do nothing.
bool TTableDataSource::StorageReady() const {
  TCustomConnection* connection = Connection();
  return (RequestsStorage()->ComponentState() & csLoading) == 0 && connection != nullptr &&
         connection->Connected();
}

void TTableDataSource::SaveRequestsToFactories() {
  TStringList* list = RequestList();
  if (!StorageReady() || list == nullptr) return;
  TComponent* storage = RequestsStorage();
  const std::string prefix = kUnsavedRequestPrefix;
  for (int i = 0; i < list->Count(); ++i) {
    const std::string name = list->Get(i);
    // Skipped are names with the unsaved prefix, in any case, and names that are not valid
    // identifiers, since the request's name becomes a component name.
    if (AnsiSameText(name.substr(0, prefix.size()), prefix) || !IsValidIdent(name)) continue;
    // The factory read with the form, or kept by an earlier save, makes way
    // once the new one is made.
    Owned<TComponent> made(factory::CreateFactoryByObject(list->GetObject(i), storage, ""));
    // The old factory goes before SetName, as two components of one owner cannot share a name.
    // Only a TRequestFactory is removed; another component of that name stays.
    if (auto* old = As<TRequestFactory>(storage->FindComponent(name))) FreeObject(old);
    made->SetName(name);
    made.release();  // the storage's
  }
}

void TTableDataSource::LoadRequests() {
  TStringList* list = RequestList();
  // Only an empty list is filled, so the repeated calls from Loaded, SetTableName and the connect
  // event cannot add requests twice or overwrite those in use.
  if (!StorageReady() || list == nullptr || TableName().empty() || list->Count() != 0) return;
  SafeRecoverRequests(Connection(), RequestsStorage(), list, false);
}

void TTableDataSource::SaveRequests(const TGetChildProc& Proc) {
  SaveRequestsToFactories();
  TComponent* storage = RequestsStorage();
  // Collected first, because freeing a factory below changes the storage's component list and
  // would upset the indexes.
  std::vector<TRequestFactory*> factories;
  for (int i = 0; i < storage->ComponentCount(); ++i) {
    if (auto* factory = As<TRequestFactory>(storage->Components(i))) factories.push_back(factory);
  }
  const bool connected = Connection() != nullptr && Connection()->Connected();
  for (TRequestFactory* factory : factories) {
    Proc(factory);
    // While connected, the live list still holds the requests and the factories were needed only
    // for writing. While disconnected they are the only copy, so they stay.
    if (connected) FreeObject(factory);
  }
}

void TTableDataSource::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TDataSource::GetChildren(Proc, Root);
  SaveRequests(Proc);
  // An empty spec is not written. Loaded reads a written one back through LoadTableSpec.
  if (FTableSpec && FTableSpec->GetFieldSpecCount() > 0)
    SaveTableSpec(FTableSpec.get(), this, Proc);
}

void TTableDataSource::hnd_DataEvent(TComEvent& event) {
  auto* data = static_cast<TEvent_DataSet_DataEvent*>(event.Data);
  // Other data events pass by; for a connection change, a nonzero Info means connected.
  if (data->Event != deConnectChange) return;
  if (data->Info != 0) {
    LoadRequests();
    return;
  }
  // A disconnect: the requests go into factories; the list is emptied even
  // when that fails, so the next session starts clean.
  try {
    // Works only while the connection still reports itself connected, as StorageReady requires.
    // Emptying the list afterwards also lets LoadRequests refill it on the next connect.
    SaveRequestsToFactories();
  } catch (...) {
    if (TStringList* list = RequestList()) ClearRequestEntries(list);
    throw;
  }
  if (TStringList* list = RequestList()) ClearRequestEntries(list);
}

// Creates the spec on first use and keeps ownership of it. Other methods test FTableSpec directly,
// so that merely looking for a spec does not create one.
TTableSpec* TTableDataSource::get_TableSpec() {
  if (!FTableSpec) {
    FTableSpec = MakeOwned<TTableSpec>();
    if (TCustomConnection* connection = Connection()) {
      ComPtr<IMeridConnection> intf;
      if (TryGetIConnection(connection, intf))
        FTableSpec->set_DBSchemaSpecObject(intf->GetDBSchemaSpecObject());
    }
  }
  return FTableSpec.get();
}

// The default for kEvTableSourceCreateFields: one field for each field spec, or none without a
// table spec. A type that CreateFieldByFieldSpec refuses raises EError and ends the loop, with the
// earlier fields already in the dataset.
void TTableDataSource::DefaultCreateFields(void* self, TComEvent& event) {
  auto* source = static_cast<TTableDataSource*>(self);
  TDataSet* dataSet = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  if (!source->FTableSpec) return;
  for (int i = 0; i < source->FTableSpec->GetFieldSpecCount(); ++i) {
    Owned<TField> field(CreateFieldByFieldSpec(dataSet, source->FTableSpec->GetFieldSpec(i).get()));
    // Marked as calculated before it joins the dataset; the values are supplied by listeners of
    // kEvTableSourceCalcFields.
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(dataSet);
    field.release();  // the dataset owns it
  }
}

void TTableDataSource::hnd_BindFields(TComEvent& event) {
  auto* data = static_cast<TEvent_DataSet_BindFields*>(event.Data);
  // Fields are created on binding only; the event for unbinding is ignored. Listeners on the
  // source get the request first-hand, with DefaultCreateFields as the default.
  if (data->Binding) {
    TEvent_DataSet_Notify notify{data->DataSet};
    SendEventEx(this, kEvTableSourceCreateFields, &notify,
                ProcToEventHandler(this, &DefaultCreateFields));
  }
}

void TTableDataSource::hnd_CalcFields(TComEvent& event) {
  // Forwards the dataset's event data unchanged to listeners on the source, with no default
  // calculation.
  SendEvent(this, kEvTableSourceCalcFields, event.Data);
}

void TTableDataSource::hnd_FieldSpec(TComEvent& event) {
  auto* data = static_cast<TEvent_DataSet_ExtractFieldSpecFromField*>(event.Data);
  if (!FTableSpec || data->Field == nullptr) return;
  for (int i = 0; i < FTableSpec->GetFieldSpecCount(); ++i) {
    ComPtr<IFieldSpec> spec = FTableSpec->GetFieldSpec(i);
    // The comparison is exact, including case, and the first match wins. Without a match the event
    // stays unhandled, so another handler can still supply the spec.
    if (spec->GetFieldName() != data->Field->FieldName()) continue;
    data->FieldSpec = spec;
    event.Handled = true;
    return;
  }
}
