/*
 * Ties a request limit to the live state of a master window. Once master and detail are both
 * known, a link object joins them; set-up then finds the master field in the table spec and
 * allocates a buffer for its type. Each read of the value address recalculates first, so the value
 * is fetched from the master at that moment. The abstract base runs this sequence and asks its two
 * subclasses for the link mode and the conversion. The outcome is kept in flags: lfError while
 * set-up has not succeeded, lfAbsent when no value could be taken.
 */
#include "uiframework/requests/dataset_limits.h"

#include <cstring>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/refs/obj_ref.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/db_const.h"
#include "descriptions/qualified_name.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/requests/dataset_table.h"

// ---- tADataSetLimit ----

tADataSetLimit::tADataSetLimit(uint16_t flags, const std::string& fieldName, bool isSet)
    : tLimit(flags | lfVirtual, indNone, 0, nullptr), masterField_(fieldName) {
  // The limit lives as long as its condition node: interface references
  // taken by its link never free it.
  AddRef();
  style_ = lmLink;
  SetFlag(lfOnCall, true);
  // The base constructor was given lfVirtual unconditionally; here it stays on for a record set
  // and goes off for a single value.
  SetFlag(lfVirtual, isSet);
  InstallAppEventHandler(kEvGetDatasetFieldsApp,
                         TComEventHandler::Bind<&tADataSetLimit::hnd_DatasetFields>(this));
}

tADataSetLimit::~tADataSetLimit() {
  RemoveAppEventHandler(kEvGetDatasetFieldsApp,
                        TComEventHandler::Bind<&tADataSetLimit::hnd_DatasetFields>(this));
  // The link was built with this limit and both ends, so it goes while the references to them
  // still stand.
  FreeLink();
  // A limit need not be freed through FreeObject: its references stop
  // watching here.
  AssignObjRef(this, master_, static_cast<TDataSource*>(nullptr));
  AssignObjRef(this, detail_, static_cast<TDataSet*>(nullptr));
}

HRESULT tADataSetLimit::QueryInterface(const TGUID& iid, void** out) {
  return QueryInterfaceOf<IMasterFields>(this, iid, out);
}

void tADataSetLimit::SetMasterDataSource(TDataSource* source) {
  if (source == nullptr || source == master_) return;
  AssignObjRef(this, master_, source);
  CreateDataLink();
}

void tADataSetLimit::SetDetailDataSet(TDataSet* dataSet) {
  if (dataSet == nullptr || dataSet == detail_) return;
  AssignObjRef(this, detail_, dataSet);
  CreateDataLink();
}

std::vector<std::string> tADataSetLimit::GetMasterFields() { return {masterField_}; }

TDataSet* tADataSetLimit::MasterDataSet() const {
  return master_ != nullptr ? master_->DataSet() : nullptr;
}

void tADataSetLimit::FreeLink() {
  TMasterDetailLink* link = link_;
  if (link == nullptr) return;
  // The reference is cleared before the free, so code that runs during the destruction does not
  // find link_ pointing at a dying object.
  AssignObjRef(this, link_, static_cast<TMasterDetailLink*>(nullptr));
  FreeObject(link);
}

void tADataSetLimit::CreateDataLink() {
  if (master_ == nullptr || detail_ == nullptr) return;
  // The remembered ends are compared as addresses and never dereferenced. A link made for (A, B)
  // is freed when the master becomes C, and one for (C, B) follows; with unchanged ends the call
  // does nothing, so set-up may repeat it freely.
  if (link_ != nullptr && (linkMaster_ != master_ || linkDetail_ != detail_)) FreeLink();
  if (link_ != nullptr) return;
  AssignObjRef(this, link_, new TMasterDetailLink(detail_, GetDataLinkType(), master_, this));
  linkMaster_ = master_;
  linkDetail_ = detail_;
}

bool tADataSetLimit::MasterValid(ComPtr<IFieldSpec>* field) const {
  TDataSet* master = MasterDataSet();
  ComPtr<ITableSpec> table;
  ComPtr<IFieldSpec> spec;
  if (master == nullptr || !TryGetDataSetTableSpec(master, table) ||
      !table->TryGetFieldSpecByName(masterField_, spec)) {
    return false;
  }
  if (field != nullptr) *field = spec;
  return true;
}

bool tADataSetLimit::SetupField() {
  ComPtr<IFieldSpec> field;
  if (!MasterValid(&field)) return false;
  dataType_ = field->GetDataTypeSpec()->GetTypeId();
  spec_ = FieldSpec(field.get());
  // FreeValue is virtual: for a set limit it also drops the record set fetched from the previous
  // master.
  FreeValue();
  AllocValue();
  return true;
}

bool tADataSetLimit::SetUp(tSetUpRec& rec) { return SetUpWith(&rec); }

bool tADataSetLimit::SetUpWith(tSetUpRec* rec) {
  // The flag goes up first, so every early return leaves the limit marked as not set up and the
  // next ReCalc tries again.
  SetFlag(lfError, true);
  TDataSet* master = MasterDataSet();
  // Unlike the missing field further down, a closed master keeps its link and nobody is notified.
  if (master != nullptr && !master->Active() && detail_ != nullptr) {
    CreateDataLink();
    return false;
  }
  if (SetupField()) {
    tSetUpRec none;
    const bool ok = tLimit::SetUp(rec != nullptr ? *rec : none);
    if (ok) CreateDataLink();
    return ok;
  }
  ComPtr<ITableSpec> table;
  // The message names a field missing from the table, so it is sent only when the table is known.
  if (rec != nullptr && master != nullptr && TryGetDataSetTableSpec(master, table)) {
    NotifyInvalid(rec->Root, Format(_SNoMasterField, masterField_.c_str()));
  }
  FreeLink();
  return false;
}

void tADataSetLimit::ReCalc() {
  // A limit in error is set up anew on each recalculation, which picks up a master that was opened
  // later. If that fails again, lfAbsent keeps its earlier state.
  if (HasFlag(lfError) && !SetUpWith(nullptr)) return;
  // The order of the two calls matters: ConvertFieldToValue relies on the master dataset that
  // MasterValid has just found.
  SetFlag(lfAbsent, !(MasterValid(nullptr) && ConvertFieldToValue()));
}

void* tADataSetLimit::GetValueAddr() {
  // A renewed set-up can replace the buffer, so an address from an earlier call must not be kept.
  ReCalc();
  return tLimit::GetValueAddr();
}

void tADataSetLimit::GetEditParam(std::string& codes) {
  codes = HasFlag(lfHigh) ? std::string("\x03\x18\x16\x17", 4) : std::string("\x03\x08\x06\x07", 4);
}

tLimit* tADataSetLimit::CopyInstance() { return NewSame(); }

void tADataSetLimit::GetLimitProperty(tLimProperty& property) {
  property.Style = style_;
  property.Flags = flags_;
  property.Size = static_cast<uint16_t>(size_);
  property.Value = value_;
  property.Spec = spec_;
  property.DataType = dataType_;
  // A name of 300 characters is cut to its first 255.
  property.ParamName = masterField_.substr(0, 255);
}

void tADataSetLimit::SetLimitProperty(const tLimProperty& property) {
  // Only flags and field name are taken over; type and spec are derived from the master's field in
  // SetupField.
  flags_ = property.Flags;
  masterField_ = property.ParamName;
}

void tADataSetLimit::Describe(std::string& text, const char* from, const std::string& source) {
  text += " поля";
  AddMarker(text, kMark1);
  text += masterField_;
  AddMarker(text, kMark3);
  text += from;
  AddMarker(text, kMark2);
  text += source;
  AddMarker(text, kMark3);
}

void tADataSetLimit::hnd_DatasetFields(TComEvent& event) {
  auto* data = static_cast<TEvent_GetDatasetFields*>(event.Data);
  TDataSet* master = MasterDataSet();
  // The event goes to the whole application, so limits of other masters hear it too and must stay
  // silent. No check for duplicates is made here: two limits on one field both add its name.
  if (master != nullptr && data->DataSet == master && data->Fields != nullptr) {
    data->Fields->Add(masterField_);
  }
}

// ---- tDataSetValueLimit ----

tDataSetValueLimit::tDataSetValueLimit(uint16_t flags, const std::string& fieldName,
                                       TDataSource* master, TDataSet* detail)
    : tADataSetLimit(flags, fieldName, false) {
  // The first call finds no detail and makes no link; the second has both ends. Neither could run
  // in the base constructor, where GetDataLinkType is still pure virtual.
  SetMasterDataSource(master);
  SetDetailDataSet(detail);
}

tADataSetLimit* tDataSetValueLimit::NewSame() const {
  return new tDataSetValueLimit(flags_, MasterFieldName(), MasterDataSource(), DetailDataSet());
}

bool tDataSetValueLimit::ConvertFieldToValue() {
  if (value_ == nullptr || size_ == 0) return false;
  TDataSet* master = MasterDataSet();
  // Bof and Eof together mean an empty dataset, but a first record being inserted already has
  // field values to read, so dsInsert passes.
  if (master->Bof() && master->Eof() && master->State() != dsInsert) return false;
  TField* field = master->FindField(MasterFieldName());
  if (field == nullptr) return false;
  mdb_assign_vcl_field_data(field, value_, static_cast<int>(size_));
  if (dataType_ == indASCII) {
    // The text ends after its last non-blank character, within the buffer.
    char* text = static_cast<char*>(value_);
    // With size_ 6 and the text "AB" plus two blanks and a NUL, strnlen gives 4, the loop brings
    // end down to 2 and the NUL goes there. "ABCDEF" fills the buffer, so end stays 6 and no
    // terminator is written.
    size_t end = strnlen(text, size_);
    while (end > 0 && text[end - 1] == ' ') --end;
    if (end < size_) text[end] = '\0';
  }
  return true;
}

void tDataSetValueLimit::GetStrRepresentation(std::string& text) {
  Describe(text, "текущей записи из источника данных",
           GetDataSourceNameInRequests(MasterDataSource()));
}

// ---- tDataSetLimit ----

tDataSetLimit::tDataSetLimit(uint16_t flags, const std::string& fieldName, TDataSource* master,
                             TDataSet* detail)
    : tADataSetLimit(flags, fieldName, true) {
  SetMasterDataSource(master);
  SetDetailDataSet(detail);
}

// This cannot be left to the base destructor: by then this class's members and its FreeValue
// override are gone.
tDataSetLimit::~tDataSetLimit() { DropValueObject(); }

tADataSetLimit* tDataSetLimit::NewSame() const {
  return new tDataSetLimit(flags_, MasterFieldName(), MasterDataSource(), DetailDataSet());
}

void tDataSetLimit::DropValueObject() {
  TObject* value = valueObject_;
  if (value == nullptr) return;
  // Unsubscribing first keeps the object's destruction from calling back into hnd_ValueFree, and
  // both pointers are cleared before the free.
  RemoveEventHandler(value, kEvDestroying,
                     TComEventHandler::Bind<&tDataSetLimit::hnd_ValueFree>(this));
  valueObject_ = nullptr;
  value_ = nullptr;
  FreeObject(value);
}

void tDataSetLimit::hnd_ValueFree(TComEvent&) {
  // Somebody else is destroying the record set, so it is only forgotten here; freeing it would be
  // a second free.
  valueObject_ = nullptr;
  value_ = nullptr;
}

void tDataSetLimit::FreeValue() {
  DropValueObject();
  tLimit::FreeValue();
}

bool tDataSetLimit::SetupField() {
  // Cleared before any check, so a failed set-up leaves no table or field part of an earlier
  // master.
  masterTable_ = nullptr;
  fieldPart_.clear();
  if (!tADataSetLimit::SetupField()) return false;
  TSubSchema* table = DataSetTableDescr(MasterDataSet());
  if (table == nullptr) return false;
  TQualifiedName name;
  // A malformed name counts as a failed set-up, which SetUpWith then handles like a missing field.
  try {
    name = StringToQualifiedName(MasterFieldName());
  } catch (const EInvalidQualifiedName&) {
    return false;
  }
  if (IsMergeField(name)) return false;
  masterTable_ = table;
  fieldPart_ = name.FieldName;
  return true;
}

bool tDataSetLimit::ConvertFieldToValue() {
  DropValueObject();
  TObject* value = GetListValue(MasterDataSet());
  // A null answer is passed on as well, and the result is still true, so ReCalc clears lfAbsent
  // even when nobody supplied a record set.
  SetList(masterTable_, fieldPart_, value);
  valueObject_ = value;
  if (value != nullptr) {
    InstallEventHandler(value, kEvDestroying,
                        TComEventHandler::Bind<&tDataSetLimit::hnd_ValueFree>(this));
  }
  return true;
}

void tDataSetLimit::GetStrRepresentation(std::string& text) {
  const std::string name = GetDataSourceNameInRequests(MasterDataSource());
  Describe(text, "из окна", name.empty() ? std::string(_SNoWindow) : name);
}

// ---- names and record sets of windows ----

namespace {

struct NameAsk {
  TDataSource* Source;
  tEvent_DataSource_GetNameInRequests* Data;
};

// The data pointer leads to locals of GetDataSourceNameInRequests, so this must run before
// SendEventEx returns there.
void AskApplication(void* data, TComEvent&) {
  auto* ask = static_cast<NameAsk*>(data);
  tEvent_GetDataSourceNameInRequests app{ask->Source, {}};
  SendEvent(GetAppEventList(), kEvGetDataSourceNameInRequests, &app);
  if (!app.Name.empty()) ask->Data->Name = app.Name;
}

}  // namespace

std::string GetDataSourceNameInRequests(TDataSource* source) {
  if (source == nullptr) return {};
  std::string name;
  ComPtr<ITableSpec> table;
  if (source->DataSet() != nullptr && TryGetDataSetTableSpec(source->DataSet(), table)) {
    name = table->GetTitle(false);
  }
  tEvent_DataSource_GetNameInRequests data;
  NameAsk ask{source, &data};
  SendEventEx(source, kEvDataSourceGetNameInRequests, &data,
              ProcToEventHandler(&ask, &AskApplication));
  // With the title "Orders", an empty answer leaves "Orders", while the answer "Open" replaces it.
  if (!data.Name.empty()) name = data.Name;
  return name;
}

TObject* GetListValue(TDataSet* dataSet) {
  tEvent_GetListValue data{dataSet, nullptr};
  SendEvent(GetAppEventList(), kEvGetListValue, &data);
  return data.Result;
}
