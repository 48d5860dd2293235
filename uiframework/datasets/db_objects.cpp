/*
 * Presents records spread over several linked tables as one editable dataset. Opening builds an
 * inner joined dataset from the links in the object's spec, and the object's fields map to the
 * inner fields by position. Reads go to the inner dataset until an edit prepares buffers of old
 * and new values. A change is then written part by part in one transaction: masters before details
 * on insert, details before masters on delete, and just the altered parts on edit. Afterwards the
 * inner dataset is refilled or refreshed and the cursor taken from it. Assigning another
 * connection or spec drops the inner dataset.
 */
#include "uiframework/datasets/db_objects.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/streams/cache_routines.h"
#include "dblayer/requests/requests.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/components/object_attributes.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/mdb_field_setup.h"
#include "uiframework/datasets/mdb_fields.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/hint_message.h"

namespace {

// Attributes of a DB object that its parts' datasets receive.
constexpr char kPartAttrMark[] = "88UH1TOLQ_";

// The kinds StoreInteger can write. ReadInnerField converts between two fields when both are of
// these kinds.
bool IsIntegerType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftLargeint;
}

// An integer of one width into the buffer of another.
void StoreInteger(TFieldType Type, int64_t Value, void* Buffer) {
  auto* out = static_cast<char*>(Buffer);
  switch (Type) {
    case ftSmallint:
    case ftWord:
      // The unsigned cast keeps the two's complement bits: -1 is stored as 0xFFFF and reads back
      // as -1 from a signed field.
      EncodeFixed16(out, static_cast<uint16_t>(Value));
      break;
    case ftInteger:
      EncodeFixed32(out, static_cast<uint32_t>(Value));
      break;
    // Covers ftLargeint; callers check the type with IsIntegerType first, so no other kind should
    // arrive here.
    default:
      EncodeFixed64(out, static_cast<uint64_t>(Value));
      break;
  }
}

// Gives null for a part that is not backed by a table (a virtual part); such parts hold no record
// of their own and callers skip them.
TDBObjectTablePartSpec* AsTablePart(TDBObjectPartSpec* Part) {
  return As<TDBObjectTablePartSpec>(Part);
}

// The link fields through which a part refers to its masters.
std::vector<std::string> DetailLinkFields(TDBObjectPartSpec* Part) {
  std::vector<std::string> out;
  for (TDBObjectPartLinkSpec* link : Part->Links()) {
    // A part's links include those in which it is the master, so these are passed over here.
    if (link->Detail() != Part) continue;
    out.insert(out.end(), link->DetailFieldList().begin(), link->DetailFieldList().end());
  }
  return out;
}

// Number of StartDBObjects calls not yet matched by a stop; the application handlers stay
// installed while it is above zero.
int gStarts = 0;

// A memory dataset without a connection leaves the event unhandled, while a DB object answers even
// when its connection is null.
void hnd_ExtractConnection(void*, TComEvent& Event) {
  auto* data = static_cast<tEvent_ExtractConnection*>(Event.Data);
  // A memory dataset follows the connection whose schema describes it.
  if (auto* memory = As<TMemoryDataSet>(data->Object)) {
    data->Connection = memory->Connection();
    Event.Handled = data->Connection != nullptr;
    return;
  }
  auto* object = As<TDBObject>(data->Object);
  if (object == nullptr) return;
  data->Connection = object->Connection();
  Event.Handled = true;
}

void hnd_ExtractDBObjectSpec(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_ExtractDBObjectSpec*>(Event.Data);
  auto* object = As<TDBObject>(data->Obj);
  // Without a spec the event stays unhandled, so another handler may still answer.
  if (object == nullptr || object->DBObjectSpec() == nullptr) return;
  data->Spec = object->DBObjectSpec();
  Event.Handled = true;
}

void hnd_ExtractTableSpec(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_ExtractTableSpec*>(Event.Data);
  // A memory dataset's fields are described by its own table spec, so that
  // a field of it that names another table's key is chosen like a table's.
  if (auto* memory = As<TBaseMemoryDataSet>(data->Obj)) {
    if (memory->TableSpec() == nullptr) return;
    data->Spec = ComPtr<ITableSpec>(memory->TableSpec());
    Event.Handled = true;
    return;
  }
  auto* object = As<TDBObject>(data->Obj);
  if (object == nullptr || object->DBObjectSpec() == nullptr) return;
  // The object's spec is itself a table spec, so the whole object is described to the asker as if
  // it were one table.
  data->Spec = ComPtr<ITableSpec>(static_cast<ITableSpec*>(object->DBObjectSpec()));
  Event.Handled = true;
}

}  // namespace

// ---------------------------------------------------------------- set-up

TDBObject::TDBObject(TComponent* AOwner) : TSDataSet(AOwner) {
  // The destructor removes this handler with the same binding; the two must stay in step, since
  // the binding holds a pointer to this object.
  InstallEventHandler(this, kEvExtractFieldSpecFromField,
                      TComEventHandler::Bind<&TDBObject::hnd_FieldSpec>(this));
}

TDBObject::~TDBObject() {
  Destroying();
  // Close comes before inner_ is released because InternalClose still closes the inner dataset and
  // clears the edit buffers.
  Close();
  FreeEditBuffers();
  insertSets_.clear();
  inner_.reset();
  RemoveEventHandler(this, kEvExtractFieldSpecFromField,
                     TComEventHandler::Bind<&TDBObject::hnd_FieldSpec>(this));
  // The connection and the spec are not owned. Withdrawing the notifications keeps them from
  // calling an object that no longer exists.
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
  if (spec_ != nullptr) spec_->RemoveFreeNotification(this);
}

// Answers for a field of this object with the spec of the inner field at the same position, that
// is, of the underlying table's column. Fields of other datasets and fields without an inner
// counterpart are left unanswered.
void TDBObject::hnd_FieldSpec(TComEvent& Event) {
  auto* data = static_cast<TEvent_DataSet_ExtractFieldSpecFromField*>(Event.Data);
  TField* joined = nullptr;
  if (data->Field == nullptr || data->Field->DataSet() != this ||
      !TryGetJoinedField(data->Field, joined)) {
    return;
  }
  if (TryExtractFieldSpec(joined, data->FieldSpec)) Event.Handled = true;
}

void TDBObject::SetConnection(TCustomConnection* Value) {
  if (Value == connection_) return;
  // Closing happens while the old connection is still set. During loading nothing has been opened
  // yet, as SetActive merely stores the flag, so the close is skipped.
  if ((ComponentState() & csLoading) == 0) Close();
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
  connection_ = Value;
  if (connection_ != nullptr) connection_->FreeNotification(this);
  // The inner dataset belongs to the connection it was made for.
  insertSets_.clear();
  inner_.reset();
}

void TDBObject::SetDBObjectSpec(TDBObjectSpec* Value) {
  if (Value == spec_) return;
  if ((ComponentState() & csLoading) == 0) Close();
  if (spec_ != nullptr) spec_->RemoveFreeNotification(this);
  spec_ = Value;
  if (spec_ != nullptr) spec_->FreeNotification(this);
  // The join was built from the old spec's links and the insert datasets are keyed by its parts,
  // so neither can outlive it.
  insertSets_.clear();
  inner_.reset();
}

// The connection or spec may be destroyed by its owner at any time. The object closes while the
// pointer is still set, then forgets it together with the inner dataset derived from it.
void TDBObject::Notification(TComponent* AComponent, TOperation Operation) {
  TSDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == connection_) {
    Close();
    connection_ = nullptr;
    inner_.reset();
  }
  if (AComponent == spec_) {
    Close();
    spec_ = nullptr;
    inner_.reset();
  }
}

void TDBObject::SetActive(bool Value) {
  // While properties are being loaded the connection or spec may not be set yet, so the wish to be
  // active is kept for Loaded to carry out.
  if ((ComponentState() & csLoading) != 0) {
    storedActive_ = Value;
    return;
  }
  if (Value && !Active()) {
    if (spec_ == nullptr) {
      throw EDBObject_DBObjectSpecNotAssigned(WithComponentName(_SDBObjectSpecNotAssigned, this));
    }
    // Must precede the base call: field definitions, record count and opening all use inner_.
    PrepareObjectDataSet();
  }
  TSDataSet::SetActive(Value);
}

void TDBObject::Loaded() {
  TSDataSet::Loaded();
  try {
    SetActive(storedActive_);
  } catch (Exception& e) {
    // In the designer an object that cannot open must still load.
    if ((ComponentState() & csDesigning) == 0) throw;
    LogMessage(e.Message());
    ShowHintMessage(e.Message());
  }
}

// Builds the inner dataset once and keeps it through closing and reopening, until the connection
// or spec changes. Needs spec_ to be set.
void TDBObject::PrepareObjectDataSet() {
  if (inner_ != nullptr) return;
  // In the designer the spec is taken as validated so that the object can be opened there; at run
  // time it must have been validated beforehand.
  if ((ComponentState() & csDesigning) != 0) spec_->SetValidated(true);
  Contract(spec_->GetValidated(), "Описание объекта БД не проверено");
  TDBObjectTablePartSpec* base = GetMainObjectPartSpec();
  // Held in a local until it is fully set up, so an exception in between leaves inner_ null and
  // the next call starts afresh.
  Owned<TDataSet> inner(CreateTable(connection_, base->TableName()));
  SetDataSetJoinInfo(inner.get(), MakeJoinInfo());
  // Made after the join is attached, from the joined dataset; InsertParts uses it to empty the
  // inner dataset before showing a new object.
  emptyInner_.reset(CreateEmptyRequest(inner.get()));
  inner_ = std::move(inner);
}

// Walks from the leaf parts up through their masters collecting field pairs, then orders them so
// that the join grows outward from the base table. The result is handed to SetDataSetJoinInfo.
TJoinInfo* TDBObject::MakeJoinInfo() {
  struct Pair {
    std::string source;
    std::string target;
  };
  std::vector<Pair> pairs;
  // Each link between two table parts, from the detail to the master, once.
  auto visit = [&](auto& self, TDBObjectPartSpec* part) -> void {
    for (TDBObjectPartLinkSpec* link : part->Links()) {
      auto* master = AsTablePart(link->Master());
      auto* detail = AsTablePart(link->Detail());
      // Taking a link at its detail end avoids collecting it again from its master; links with a
      // virtual part at either end have no table to join.
      if (link->Detail() != part || master == nullptr || detail == nullptr) continue;
      Pair pair{FormQualifiedNameString(detail->TableName(), link->DetailFieldList().at(0)),
                FormQualifiedNameString(master->TableName(), link->MasterFieldList().at(0))};
      // A master shared by several details is visited once for each path to it, so its own links
      // come up again. Both directions count as the same pair.
      bool met = std::any_of(pairs.begin(), pairs.end(), [&](const Pair& p) {
        return (p.source == pair.source && p.target == pair.target) ||
               (p.source == pair.target && p.target == pair.source);
      });
      if (!met) pairs.push_back(pair);
    }
    for (TDBObjectPartSpec* master : part->GetMasters()) self(self, master);
  };
  for (TDBObjectPartSpec* leaf : spec_->LeafParts()) visit(visit, leaf);

  // The first item starts in the base table; every further one starts in a
  // table that an earlier one reached (turned round when it ends there).
  const std::string base = GetMainObjectPartSpec()->TableName();
  // The alias of a qualified field name is its table, which is what the reached list holds.
  auto tableOf = [](const std::string& name) { return StringToQualifiedName(name).Alias; };
  std::vector<Pair> ordered;
  std::vector<std::string> reached{base};
  auto isReached = [&](const std::string& name) {
    return std::find(reached.begin(), reached.end(), tableOf(name)) != reached.end();
  };
  int first = -1;
  for (size_t i = 0; i < pairs.size(); ++i) {
    // The loop does not stop at a match, so when several pairs touch the base table the last one
    // found becomes the first join item.
    if (tableOf(pairs[i].source) == base || tableOf(pairs[i].target) == base)
      first = static_cast<int>(i);
  }
  // At least one link between two tables must touch the base table, so an object without such a
  // link does not pass here.
  Contract(first >= 0, "Ни одно соединение объекта БД не касается базовой таблицы");
  // Moves one pair into the ordered list, turned so that its source is already reached. With base
  // A and the pairs C to B and B to A, the second is placed first as A to B, which reaches B; then
  // C to B is placed as B to C.
  auto place = [&](size_t i) {
    Pair pair = pairs[i];
    if (!isReached(pair.source)) std::swap(pair.source, pair.target);
    reached.push_back(tableOf(pair.target));
    ordered.push_back(pair);
    // Erasing shifts the later indexes, so the loop below searches anew after each placement.
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
  };
  place(static_cast<size_t>(first));
  while (!pairs.empty()) {
    auto next = std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) {
      return isReached(p.source) || isReached(p.target);
    });
    // Without this check a pair with no path to the base table would make place read past the end
    // of the list.
    Contract(next != pairs.end(), "Соединение объекта БД не достигается из базовой таблицы");
    place(static_cast<size_t>(next - pairs.begin()));
  }
  auto* info = new TJoinInfo;
  for (const Pair& pair : ordered) {
    auto* item = new tJoinItem(info);
    item->SetSource(pair.source);
    item->SetTarget(pair.target);
  }
  return info;
}

// ---------------------------------------------------------------- open and close

bool TDBObject::IsCursorOpen() const { return inner_ != nullptr && !closed_; }

// Gives -1 until the inner dataset has been built.
int TDBObject::GetRecordCount() const { return inner_ != nullptr ? inner_->RecordCount() : -1; }

// Defines the fields part by part, in the order of AllParts and then of each table's spec. This
// order has to agree with the inner dataset's fields, because TryGetJoinedField pairs them by
// number and not by name.
void TDBObject::InternalInitFieldDefs() {
  FieldDefs()->Clear();
  for (TDBObjectPartSpec* part : spec_->AllParts()) {
    auto* table = AsTablePart(part);
    if (table == nullptr) continue;
    const std::vector<std::string> links = DetailLinkFields(part);
    ComPtr<ITableSpec> spec = GetTableSpecByPartSpec(table);
    for (int i = 0; i < spec->GetFieldSpecCount(); ++i) {
      ComPtr<IFieldSpec> field = spec->GetFieldSpec(i);
      TFieldDef* def = FieldDefs()->AddFieldDef();
      def->SetName(TDBObjectSpec::JoinFieldName(part->Name(), field->GetFieldName()));
      SetupFieldDef(def, field.get());
      // Its value comes from the master on insert.
      if (std::find(links.begin(), links.end(), field->GetFieldName()) != links.end()) {
        def->SetRequired(false);
      }
    }
  }
  for (int i = 0; i < FieldDefs()->Count(); ++i) {
    TFieldDef* def = FieldDefs()->Items(i);
    // ObjectField later looks fields up by the name RenameField yields, so the definitions must
    // carry the renamed form.
    def->SetName(spec_->RenameField(def->Name()));
  }
  TFieldDefs* inner = inner_->FieldDefs();
  // The inner dataset may have further fields after those of the parts; they are appended
  // unchanged. If the parts gave 7 definitions and the inner dataset has 9, items 7 and 8 are
  // added.
  for (int i = FieldDefs()->Count(); i < inner->Count(); ++i) {
    TFieldDef* def = inner->Items(i);
    FieldDefs()->Add(def->Name(), def->DataType(), def->Size(), def->Required());
  }
}

void TDBObject::InternalOpen() {
  try {
    // The inner dataset opens first, since this object's records and field values come from it.
    inner_->Open();
    TSDataSet::InternalOpen();
    closed_ = false;
    offsets_.assign(static_cast<size_t>(FieldCount()), 0);
    editBufferSize_ = 0;
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()->Fields(i);
      if (field->FieldNo() < 1) continue;
      // Each data field gets a slot in the edit buffers, found by its field number. Fields
      // numbered 1 to 3 with sizes 4, 8 and 2 get the offsets 0, 4 and 12, and the buffer takes 14
      // bytes. Fields numbered below 1 get no slot.
      offsets_[static_cast<size_t>(field->FieldNo() - 1)] = editBufferSize_;
      editBufferSize_ += field->DataSize();
    }
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()->Fields(i);
      ComPtr<IFieldSpec> spec;
      if (TryExtractFieldSpecFromField(field, spec)) SetupField(field, spec.get());
    }
  } catch (...) {
    Close();
    throw;
  }
}

// The inner dataset may already stand on a record, for instance after SyncByRecID on a closed
// object; the object's cursor follows it there.
void TDBObject::DoAfterOpen() {
  TSDataSet::DoAfterOpen();
  int n = inner_->RecNo();
  if (n > 0 && n != RecNo()) UpdateCursor(n);
}

void TDBObject::InternalClose() {
  TSDataSet::InternalClose();
  FreeEditBuffers();
  insertSets_.clear();
  // The inner dataset is closed but not released, so a later open reuses its join.
  if (inner_ != nullptr) inner_->Close();
  closed_ = true;
}

TField* TDBObject::CreateFieldOfType(TFieldType DataType, TComponent* AOwner) {
  return CreateMeridDBField(DataType, AOwner);
}

TStream* TDBObject::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  auto* blob = As<TBlobField>(Field);
  if (blob == nullptr) return TSDataSet::CreateBlobStream(Field, Mode);
  TSBlobData* data = nullptr;
  // Blob data already attached to the field is reused, so streams opened one after another see the
  // same pending content.
  if (!TSBlobData::FindBlobData(blob, data)) data = new TObjectBlobData(blob, this);
  return new TSBlobStream(data, Mode);
}

// Copies the stored blob into a stream of its own, so that later moves of the inner dataset do not
// disturb it. A null or unlinked field gives an empty stream.
TStream* TObjectBlobData::OpenStoredData() {
  Owned<TStream> out(CreateTempFileStream(16, 2048));
  TField* joined = nullptr;
  if (dataSet_->TryGetJoinedField(Field(), joined) && !joined->IsNull()) {
    Owned<TStream> stored(joined->DataSet()->CreateBlobStream(joined, bmRead));
    if (stored != nullptr && stored->Size() > 0) out->CopyFrom(stored.get(), 0);
  }
  out->SetPosition(0);
  return out.release();
}

// ---------------------------------------------------------------- interfaces

std::string TDBObject::GetTableName() {
  return spec_ != nullptr ? spec_->ObjectName() : std::string();
}

void TDBObject::SetTableName(const std::string&) {
  // The name comes from the spec, so it changes by assigning another spec.
  throw EDBObject_CantSetTableName(
      WithComponentName(Format(_SCantSetTableName, ClassName().c_str()), this));
}

std::string TDBObject::GetRecId() { return GetDataSetRecId(inner_.get()); }

int32_t TDBObject::AddRecByRecId(const std::string& RecId, bool MoveTo) {
  if (MoveTo) {
    // Moving leaves the current record, so an unfinished edit is settled first and the scroll
    // events surround the move. Without MoveTo the object's cursor is untouched and just the
    // record's position is returned.
    CheckBrowseMode();
    DoBeforeScroll();
  }
  int32_t at = GetIDataSetRecId(inner_.get())->AddRecByRecId(RecId, MoveTo);
  if (MoveTo) {
    UpdateCursor(at);
    DoAfterScroll();
  }
  return at;
}

void TDBObject::SafeRefresh() {
  ::SafeRefresh(inner_.get());
  Refresh();
}

void TDBObject::SyncByRecID(const std::string& RecId) {
  // Works on a closed object too: the inner dataset is prepared and positioned first, and
  // ShowSynchronized then opens or refreshes the object upon it.
  PrepareObjectDataSet();
  ::SyncByRecId(inner_.get(), RecId);
  ShowSynchronized();
}

void TDBObject::SyncByKeyValue(const std::string& KeyField, const Variant& Value) {
  PrepareObjectDataSet();
  ::SyncByKeyValue(inner_.get(), KeyField, Value);
  ShowSynchronized();
}

void TDBObject::ShowSynchronized() {
  if (Active()) {
    Refresh();
    DoAfterScroll();
  } else {
    Open();
  }
}

// Calls the base class directly; going through this class's InternalPost or InternalDelete would
// hand the change to the trigger container once more.
void TDBObject::DoCommitDataChange(TMeridDB_DataChange_Operation Operation) {
  if (Operation == DC_DELETE) {
    TSDataSet::InternalDelete();
  } else {
    TSDataSet::InternalPost();
  }
}

void TDBObject::InternalPost() {
  ComPtr<ITriggerContainer> triggers;
  if (Supports(connection_, ITriggerContainer::IID, triggers)) {
    // Any state other than dsEdit is treated as an insert.
    triggers->CommitDataChange(this, State() == dsEdit ? DC_MODIFY : DC_INSERT);
  } else {
    TSDataSet::InternalPost();
  }
}

void TDBObject::InternalDelete() {
  ComPtr<ITriggerContainer> triggers;
  if (Supports(connection_, ITriggerContainer::IID, triggers)) {
    triggers->CommitDataChange(this, DC_DELETE);
  } else {
    TSDataSet::InternalDelete();
  }
}

// ---------------------------------------------------------------- field helpers

TField* TDBObject::ObjectField(TDBObjectPartSpec* Part, const std::string& FieldName) {
  return FieldByName(spec_->RenameField(Part->Name(), FieldName));
}

// Going forward, the source is the link's master side and the target its detail side; AddPart
// relies on this to pass keys from master to detail.
TField* TDBObject::SourceField(TDBObjectPartLinkSpec* Link, bool Forward, int Index) {
  return ObjectField(Link->SourcePartSpec(Forward), Link->SourceFieldName(Forward, Index));
}

TField* TDBObject::TargetField(TDBObjectPartLinkSpec* Link, bool Forward, int Index) {
  return ObjectField(Link->TargetPartSpec(Forward), Link->TargetFieldName(Forward, Index));
}

// Field numbers start at 1 and inner indexes at 0, so field number 3 is inner field 2. Fields
// numbered below 1 and numbers beyond the inner field count have no counterpart.
bool TDBObject::TryGetJoinedField(const TField* Field, TField*& Joined) {
  Joined = nullptr;
  int n = Field->FieldNo();
  if (n < 1 || inner_ == nullptr || n > inner_->FieldCount()) return false;
  Joined = inner_->Fields()->Fields(n - 1);
  return true;
}

TField* TDBObject::JoinedField(const TField* Field) {
  TField* joined = nullptr;
  Contract(TryGetJoinedField(Field, joined), "Поле объекта БД не связано с полем набора данных");
  return joined;
}

// The pointer leads into the old or new value buffer and is valid until the buffers are freed or
// reassigned. The buffers must exist, which _PrepareDataChange sees to.
char* TDBObject::FieldBuffer(const TField* Field, bool Current) {
  if (!prepared_) {
    throw EDBObject_DataChangeUnprepared(WithComponentName(_SDataChangeUnprepared, this));
  }
  std::vector<char>& values = Current ? newValues_ : oldValues_;
  return values.data() + offsets_.at(static_cast<size_t>(Field->FieldNo() - 1));
}

bool TDBObject::IsFieldModified(TField* Field) {
  // Blobs are not kept in the edit buffers, so their own flag decides. Other fields are compared
  // byte by byte, and one set back to its old value counts as unmodified.
  if (auto* blob = As<TBlobField>(Field)) return blob->Modified();
  return std::memcmp(FieldBuffer(Field, true), FieldBuffer(Field, false),
                     static_cast<size_t>(Field->DataSize())) != 0;
}

bool TDBObject::PartModified(TDBObjectPartSpec* Part) {
  auto* table = AsTablePart(Part);
  // A virtual part has nothing to write, so EditParts ends up with table parts alone.
  if (table == nullptr) return false;
  ComPtr<ITableSpec> spec = GetTableSpecByPartSpec(table);
  for (int i = 0; i < spec->GetFieldSpecCount(); ++i) {
    if (IsFieldModified(ObjectField(Part, spec->GetFieldSpec(i)->GetFieldName()))) return true;
  }
  return false;
}

ComPtr<ITableSpec> TDBObject::GetTableSpecByPartSpec(TDBObjectTablePartSpec* Part) {
  return GetTableSpecByName(GetIConnection(connection_)->GetDBSchemaSpec().get(),
                            Part->TableName());
}

TDBObjectTablePartSpec* TDBObject::GetMainObjectPartSpec() {
  auto* base = AsTablePart(spec_->BasePartSpec());
  Contract(base != nullptr, "Базовая часть объекта БД не является частью по таблице");
  return base;
}

// Selects the part's record through its first link, using the object's current values. The caller
// owns the returned dataset.
TDataSet* TDBObject::CreateDataSetByPartSpec(TDBObjectTablePartSpec* Part, bool MustExist) {
  Contract(!Part->Links().empty(), "Часть объекта БД не имеет связей");
  TDBObjectPartLinkSpec* link = Part->Links().front();
  // A part is found by the link's fields on its own side: the detail
  // fields when it is the detail, the master fields (its key) when it is
  // the master; the values are the object's master-side fields.
  const bool detail = link->Detail() == Part;
  const std::vector<std::string>& own = detail ? link->DetailFieldList() : link->MasterFieldList();
  ComPtr<ITableSpec> spec = GetTableSpecByPartSpec(Part);
  std::vector<int> pairs;
  for (size_t i = 0; i < own.size(); ++i) {
    if (GetFieldSpecByName(spec.get(), own[i])->GetIndexType() == IndexType_Unique) {
      // A uniquely indexed field identifies the record alone, so any other fields are dropped.
      // With own fields Group and Id, Id being unique, the list becomes {1}; if neither is unique
      // it is {0, 1}.
      pairs = {static_cast<int>(i)};
      break;
    }
    pairs.push_back(static_cast<int>(i));
  }
  std::string limits;
  for (int i : pairs) {
    // Index i means the same field pair on both sides of the link, so own[i] is compared with the
    // master field i. The value travels as a parameter.
    limits += GetSelectStr(own[static_cast<size_t>(i)], slEqual, SourceField(link, true, i), "",
                           limParameter);
  }
  Owned<TDataSet> ds(SelectByReqStr(connection_, Part->TableName(), limits));
  // An edit needs the record to exist, while a delete passes false because the part may already be
  // gone.
  if (MustExist && ds->IsEmpty()) {
    throw EDBObjectTablePart_CantFindObjectPart(
        WithComponentName(Format(_SCantFindObjectPart, Part->TableName().c_str()), this),
        Part->TableName());
  }
  return ds.release();
}

// ---------------------------------------------------------------- data change

bool TDBObject::ReadInnerField(int32_t RecNo, const TField* Field, void* Buffer) {
  TField* joined = nullptr;
  if (!TryGetJoinedField(Field, joined)) return false;
  // Reading a record moves the inner dataset to it. Values below 1 read whatever record it stands
  // on.
  if (RecNo >= 1 && inner_->RecNo() != RecNo) inner_->SetRecNo(RecNo);
  // With a null buffer the call merely asks whether the field has a value, so the types do not
  // matter.
  if (Buffer == nullptr ||
      (joined->DataType() == Field->DataType() && joined->DataSize() == Field->DataSize())) {
    return joined->GetData(Buffer);
  }
  if (IsIntegerType(joined->DataType()) && IsIntegerType(Field->DataType())) {
    if (joined->IsNull()) return false;
    StoreInteger(Field->DataType(), joined->AsLargeInt(), Buffer);
    return true;
  }
  // Other kinds are bound to equal fields; never write past the buffer.
  std::vector<char> scratch(static_cast<size_t>(std::max(joined->DataSize(), Field->DataSize())));
  if (!joined->GetData(scratch.data())) return false;
  std::memcpy(Buffer, scratch.data(), static_cast<size_t>(Field->DataSize()));
  return true;
}

// Record 0 stands for a new record, whose values all start as zero bytes; otherwise the old values
// are read from the inner dataset. The returned handle directs later reads and writes to the
// buffers.
int32_t TDBObject::_PrepareDataChange(int32_t RecNo) {
  if (!prepared_) {
    newValues_.assign(static_cast<size_t>(editBufferSize_), '\0');
    oldValues_.assign(static_cast<size_t>(editBufferSize_), '\0');
    // Set before the loop below because FieldBuffer throws while it is false.
    prepared_ = true;
  }
  std::fill(oldValues_.begin(), oldValues_.end(), '\0');
  if (RecNo != 0) {
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()->Fields(i);
      if (field->FieldNo() < 1 || field->FieldKind() != fkData ||
          IsBlobFieldType(field->DataType())) {
        continue;
      }
      ReadInnerField(RecNo, field, FieldBuffer(field, false));
    }
  }
  // Both buffers start equal, so no buffered field counts as modified until it is written.
  newValues_ = oldValues_;
  return kEditBuffers;
}

bool TDBObject::_GetFieldData(int32_t Key, const TField* Field, void* Buffer) {
  // The key is the edit handle, a record number, or -1. While buffers are prepared, -1 reads the
  // old values from them; a record number goes to the inner dataset.
  const bool editBuffers = Key == kEditBuffers || (Key == -1 && prepared_);
  if (!editBuffers) return ReadInnerField(Key, Field, Buffer);
  if (Buffer == nullptr)
    return !GetIConnection(connection_)->FieldIsNull(const_cast<TField*>(Field));
  const char* values = FieldBuffer(Field, !(Key == -1 || State() == dsOldValue));
  // An all-zero date is what _SetFieldData leaves for a null, so it is reported as having no
  // value.
  if (Field->DataType() == ftDate && DecodeFixed32(values) == 0) return false;
  std::memcpy(Buffer, values, static_cast<size_t>(Field->DataSize()));
  return true;
}

void TDBObject::_SetFieldData(int32_t Handle, TField* Field, const void* Buffer) {
  // With any other handle there is no edit under way here, and the value goes straight to the
  // inner field.
  if (Handle != kEditBuffers) {
    JoinedField(Field)->SetData(Buffer);
    return;
  }
  char* values = FieldBuffer(Field, true);
  if (Buffer == nullptr) {
    std::memset(values, 0, static_cast<size_t>(Field->DataSize()));
  } else {
    std::memcpy(values, Buffer, static_cast<size_t>(Field->DataSize()));
  }
}

// Drops the pending blob contents together with the value buffers, so that nothing of a finished
// or cancelled edit reaches the next one.
void TDBObject::FreeEditBuffers() {
  for (int i = 0; i < FieldCount(); ++i) {
    auto* blob = As<TBlobField>(Fields()->Fields(i));
    TSBlobData* data = nullptr;
    if (blob != nullptr && TSBlobData::FindBlobData(blob, data)) data->Clear();
  }
  newValues_.clear();
  oldValues_.clear();
  prepared_ = false;
}

void TDBObject::_CancelDataChange(int32_t) { FreeEditBuffers(); }

void TDBObject::_CommitDataChange(int32_t Handle, int32_t RecNo, TDefloatMode Mode) {
  // The tables are written before the base class finishes its part; a failed write throws and the
  // base commit is not reached.
  ExecDataChangeCommand(Mode == dmOverwrite ? DC_MODIFY : DC_INSERT);
  TSDataSet::_CommitDataChange(Handle, RecNo, Mode);
}

void TDBObject::_DeleteRecord(int32_t) { ExecDataChangeCommand(DC_DELETE); }

// Runs the whole change in one transaction over the tables of all table parts, altered or not, so
// that either every part is written or none is.
void TDBObject::ExecDataChangeCommand(TMeridDB_DataChange_Operation Operation) {
  std::vector<std::string> tables;
  for (TDBObjectPartSpec* part : spec_->AllParts()) {
    if (auto* table = AsTablePart(part)) tables.push_back(table->TableName());
  }
  ComPtr<IDBTransaction> transaction = Transaction(connection_, tables);
  try {
    switch (Operation) {
      case DC_INSERT:
        InsertParts();
        break;
      case DC_MODIFY:
        EditParts();
        break;
      case DC_DELETE: {
        for (TDBObjectPartSpec* leaf : spec_->LeafParts()) DeletePart(leaf);
        break;
      }
    }
    transaction->Commit();
  } catch (...) {
    // Also after a failed commit: it leaves the level for this rollback.
    insertSets_.clear();
    // A failing rollback is logged and does not replace the original exception, which is rethrown
    // below.
    LogFailureOf("Откат транзакции объекта БД не выполнен", [&] { transaction->Rollback(); });
    throw;
  }
  // InsertParts has already refilled the inner dataset and set the cursor.
  if (Operation == DC_INSERT) return;
  // The inner dataset shows the stored parts again.
  int32_t at = inner_->RecNo();
  ::SafeRefresh(inner_.get());
  if (Operation == DC_DELETE) {
    // Keeps the cursor near the deleted record: deleting record 5 of 5 leaves 4, so it moves to
    // min(5, 4) = 4. With no records left the result is 0 and no move is made.
    at = std::min<int32_t>(at, inner_->RecordCount());
    if (at > 0 && inner_->RecNo() != at) inner_->SetRecNo(at);
  }
  FCurrentRec = inner_->RecNo();
}

void TDBObject::InsertParts() {
  std::vector<TDBObjectPartSpec*> added;
  std::string baseRecId;
  // The list of added parts is shared by all leaves, so a master common to several of them is
  // inserted once.
  for (TDBObjectPartSpec* leaf : spec_->LeafParts()) AddPart(leaf, added, baseRecId);
  // The inner dataset shows the new object alone, read once with every part
  // in place (its joins need the details' records).
  MakeEmpty(inner_.get(), emptyInner_.get());
  if (!baseRecId.empty()) GetIDataSetRecId(inner_.get())->AddRecByRecId(baseRecId, true);
  FCurrentRec = inner_->RecNo();
}

void TDBObject::AddPart(TDBObjectPartSpec* Part, std::vector<TDBObjectPartSpec*>& Added,
                        std::string& BaseRecId) {
  // Masters come first because the part's link fields take their values from the masters' new
  // records.
  for (TDBObjectPartSpec* master : Part->GetMasters()) AddPart(master, Added, BaseRecId);
  auto* table = AsTablePart(Part);
  if (table == nullptr || std::find(Added.begin(), Added.end(), Part) != Added.end()) return;
  TDataSet* ds = InsertSetOf(table);
  try {
    ds->Append();
    CopyPartFields(table, ds);
    CopyAttributes(this, ds, kPartAttrMark);
    ds->Post();
    // Read after Post, when the record exists; InsertParts uses it to show the new object.
    if (Part == spec_->BasePartSpec()) BaseRecId = GetDataSetRecId(ds);
  } catch (...) {
    ds->Cancel();
    throw;
  }
  // The details that follow receive the new record's key.
  for (TDBObjectPartLinkSpec* link : Part->Links()) {
    if (link->Master() != Part) continue;
    for (int i = 0; i < link->FieldsCount(); ++i) {
      // The key is read back from the posted record, so a value assigned during Post is included.
      // If a master received key 17, the object's detail field becomes 17 here, and CopyPartFields
      // carries it into the detail's record later.
      TargetField(link, true, i)->SetValue(ds->FieldByName(link->MasterFieldList()[i])->Value());
    }
  }
  // Comes after the key and record id are read, since the dataset is kept for the next insert and
  // should not retain this row.
  GetIDataSet(ds)->ExcludeRow();
  Added.push_back(Part);
}

// One dataset per part serves successive inserts until the object closes or a change fails.
// insertSets_ owns it, so callers must not free it.
TDataSet* TDBObject::InsertSetOf(TDBObjectTablePartSpec* Part) {
  for (auto& [part, ds] : insertSets_) {
    if (part == Part) return ds.get();
  }
  Owned<TDataSet> ds(CreateTable(connection_, Part->TableName()));
  // It only takes new records: it opens on none and needs no request.
  GetIDataSet(ds.get())->OpenEmpty();
  insertSets_.emplace_back(Part, std::move(ds));
  return insertSets_.back().second.get();
}

void TDBObject::EditParts() {
  std::vector<TDBObjectTablePartSpec*> modified;
  for (TDBObjectPartSpec* part : spec_->AllParts()) {
    if (PartModified(part)) modified.push_back(AsTablePart(part));
  }
  // Each altered part is written through a dataset of its own holding just its record. If one
  // fails, the exception reaches ExecDataChangeCommand, which rolls back the parts already posted.
  for (TDBObjectTablePartSpec* part : modified) {
    Owned<TDataSet> ds(CreateDataSetByPartSpec(part, true));
    try {
      ds->Edit();
      CopyPartFields(part, ds.get());
      CopyAttributes(this, ds.get(), kPartAttrMark);
      ds->Post();
    } catch (...) {
      ds->Cancel();
      throw;
    }
  }
}

void TDBObject::DeletePart(TDBObjectPartSpec* Part) {
  // The part's own record goes before its masters': a master's record that
  // a detail still refers to cannot be deleted. A part reached again finds
  // its record set empty.
  if (auto* table = AsTablePart(Part)) {
    Owned<TDataSet> ds(CreateDataSetByPartSpec(table, false));
    if (!ds->IsEmpty()) {
      CopyAttributes(this, ds.get(), kPartAttrMark);
      ds->Delete();
    }
  }
  for (TDBObjectPartSpec* master : Part->GetMasters()) DeletePart(master);
}

// Copies every field of the part's table by name, changed or not; blobs are the exception, as
// CopyToPartField skips unmodified ones.
void TDBObject::CopyPartFields(TDBObjectTablePartSpec* Part, TDataSet* DataSet) {
  ComPtr<ITableSpec> spec = GetTableSpecByPartSpec(Part);
  for (int i = 0; i < spec->GetFieldSpecCount(); ++i) {
    const std::string name = spec->GetFieldSpec(i)->GetFieldName();
    CopyToPartField(ObjectField(Part, name), DataSet->FieldByName(name));
  }
}

void TDBObject::CopyToPartField(TField* Source, TField* Dest) {
  // The table's field takes over the object's setting, so a link field made optional in
  // InternalInitFieldDefs is optional here too.
  Dest->SetRequired(Source->Required());
  auto* blob = As<TBlobField>(Source);
  if (blob == nullptr) {
    Dest->SetValue(Source->Value());
    return;
  }
  TSBlobData* data = nullptr;
  // A blob without new content leaves the stored one untouched.
  if (!blob->Modified() || !TSBlobData::FindBlobData(blob, data) || data->Pending() == nullptr)
    return;
  // The stream may have been left at its end by the last write, so it is rewound to load the whole
  // content.
  data->Pending()->SetPosition(0);
  if (auto* target = As<TBlobField>(Dest)) target->LoadFromStream(data->Pending());
  data->Clear();
}

// ---------------------------------------------------------------- start and stop

void StartDBObjects() {
  // Calls may be nested; the first one installs the handlers and the rest are merely counted.
  if (gStarts++ != 0) return;
  InstallAppEventHandler(kEvExtractConnection, ProcToEventHandler(&hnd_ExtractConnection));
  InstallAppEventHandler(kEvExtractDBObjectSpec, ProcToEventHandler(&hnd_ExtractDBObjectSpec));
  InstallAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(&hnd_ExtractTableSpec));
}

void StopDBObjects() {
  // A stop without a matching start does nothing, and the handlers go with the last matching stop.
  if (gStarts == 0 || --gStarts != 0) return;
  RemoveAppEventHandler(kEvExtractTableSpec, ProcToEventHandler(&hnd_ExtractTableSpec));
  RemoveAppEventHandler(kEvExtractDBObjectSpec, ProcToEventHandler(&hnd_ExtractDBObjectSpec));
  RemoveAppEventHandler(kEvExtractConnection, ProcToEventHandler(&hnd_ExtractConnection));
}
