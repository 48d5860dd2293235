#include "platform/classes/dataset.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// The ids of the cached entries, in the order of the dataset's entry table.
constexpr std::string_view kDataSetIds[] = {
    kEvAfterCancel, kEvAfterClose,    kEvAfterDelete,     kEvAfterEdit,        kEvAfterInsert,
    kEvAfterOpen,   kEvAfterPost,     kEvAfterRefresh,    kEvAfterScroll,      kEvBeforeCancel,
    kEvBeforeClose, kEvBeforeDelete,  kEvBeforeEdit,      kEvBeforeInsert,     kEvBeforeOpen,
    kEvBeforePost,  kEvBeforeRefresh, kEvBeforeScroll,    kEvCalcFields,       kEvNewRecord,
    kEvDataEvent,   kEvBindFields,    kEvCheckBrowseMode, kEvControlsDisabled, kEvControlsEnabled};

struct DataSetNotifyCall {
  TDataSetNotifyEvent handler;
  TDataSet* dataSet;
  static void Run(void* data, TComEvent&) {
    auto* call = static_cast<DataSetNotifyCall*>(data);
    if (call->handler) call->handler(call->dataSet);
  }
};

}  // namespace

std::vector<std::string> SplitFieldNames(const std::string& names) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) out.push_back(name);
    start = end + 1;
  }
  return out;
}

#define KALO_PUBLISH_DATASET_EVENT(Name) \
  p.Event<TDataSetNotifyEvent>(#Name, "TDataSetNotifyEvent", &TDataSet::Name, &TDataSet::Set##Name)

KALO_PUBLISHED(TDataSet) {
  p.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(0);
  p.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(0);
  KALO_PUBLISH_DATASET_EVENT(AfterCancel);
  KALO_PUBLISH_DATASET_EVENT(AfterClose);
  KALO_PUBLISH_DATASET_EVENT(AfterDelete);
  KALO_PUBLISH_DATASET_EVENT(AfterEdit);
  KALO_PUBLISH_DATASET_EVENT(AfterInsert);
  KALO_PUBLISH_DATASET_EVENT(AfterOpen);
  KALO_PUBLISH_DATASET_EVENT(AfterPost);
  KALO_PUBLISH_DATASET_EVENT(AfterRefresh);
  KALO_PUBLISH_DATASET_EVENT(AfterScroll);
  KALO_PUBLISH_DATASET_EVENT(BeforeCancel);
  KALO_PUBLISH_DATASET_EVENT(BeforeClose);
  KALO_PUBLISH_DATASET_EVENT(BeforeDelete);
  KALO_PUBLISH_DATASET_EVENT(BeforeEdit);
  KALO_PUBLISH_DATASET_EVENT(BeforeInsert);
  KALO_PUBLISH_DATASET_EVENT(BeforeOpen);
  KALO_PUBLISH_DATASET_EVENT(BeforePost);
  KALO_PUBLISH_DATASET_EVENT(BeforeRefresh);
  KALO_PUBLISH_DATASET_EVENT(BeforeScroll);
  KALO_PUBLISH_DATASET_EVENT(OnCalcFields);
  KALO_PUBLISH_DATASET_EVENT(OnNewRecord);
}

#undef KALO_PUBLISH_DATASET_EVENT

// --- TDataSet: life ---

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  Destroying();
  LogFailureOf("Набор данных не закрыт", [&] { SetActive(false); });
  while (!dataSources_.empty()) {
    TDataSource* source = dataSources_.back();
    LogFailureOf("Источник данных не отвязан", [&] { RemoveDataSource(source); });
  }
  LogFailureOf("Поля набора данных не освобождены", [&] { fields_.Clear(); });
  FreeBuffers();
}

void TDataSet::SetActive(bool Value) {
  if ((ComponentState() & csLoading) != 0) {
    streamedActive_ = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    DoBeforeOpen();
    try {
      OpenCursor();
    } catch (...) {
      LogFailureOf("Набор данных не закрыт после ошибки открытия", [&] { CloseCursor(); });
      state_ = dsInactive;
      throw;
    }
    SetState(dsBrowse);
    DoAfterOpen();
  } else {
    if ((ComponentState() & csDestroying) == 0) DoBeforeClose();
    SetState(dsInactive);
    CloseCursor();
    if ((ComponentState() & csDestroying) == 0) DoAfterClose();
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (streamedActive_) {
    streamedActive_ = false;
    SetActive(true);
  }
}

void TDataSet::OpenCursor() {
  state_ = dsOpening;  // links are told when the records are in place
  defaultFields_ = fields_.Count() == 0;
  InternalOpen();
  SetBufferCount(WantedBufferCount());
  ClearBuffers();
  InternalFirst();
  GetNextRecords();
  bof_ = true;
  eof_ = recordCount_ == 0;
}

void TDataSet::CloseCursor() {
  FreeBuffers();
  if (IsCursorOpen()) InternalClose();
  bof_ = eof_ = true;
}

void TDataSet::InitFieldDefs() {
  if (!fieldDefs_.Updated()) {
    InternalInitFieldDefs();
    fieldDefs_.SetUpdated(true);
  }
}

TField* TDataSet::CreateFieldOfType(TFieldType DataType, TComponent* AOwner) {
  return TField::CreateOfType(DataType, AOwner);
}

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    TFieldDef* def = fieldDefs_.Items(i);
    if (def->DataType() != ftUnknown) def->CreateField(this);
  }
}

void TDataSet::DestroyFields() {
  std::vector<TField*> owned;
  for (TField* f : fields_) {
    if (f->Owner() == this) owned.push_back(f);
  }
  for (TField* f : owned) FreeObject(f);
}

void TDataSet::BindFields(bool Binding) {
  TEvent_DataSet_BindFields data{Binding, this};
  SendEventDirectlyEx(entries_[kEntryBindFields], &data,
                      ProcToEventHandler(this, &TDataSet::DefaultBindFields));
}

void TDataSet::DefaultBindFields(void* self, TComEvent& event) {
  static_cast<TDataSet*>(self)->DoBindFields(
      static_cast<TEvent_DataSet_BindFields*>(event.Data)->Binding);
}

void TDataSet::DoBindFields(bool Binding) {
  calcFieldsSize_ = 0;
  hasCalcFields_ = false;
  for (TField* f : fields_) {
    if (!Binding) {
      f->Bind(false, 0, 0);
      continue;
    }
    if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) {
      f->Bind(true, -1, calcFieldsSize_);
      calcFieldsSize_ += f->DataSize() + 1;  // a null flag, then the value
      hasCalcFields_ = true;
      continue;
    }
    TFieldDef* def = fieldDefs_.FindDef(f->FieldName());
    if (def == nullptr) DatabaseError(Format(_SFieldNotFound, f->FieldName().c_str()), this);
    bool sameKind = def->DataType() == f->DataType() ||
                    (def->DataType() == ftFixedChar && f->DataType() == ftString) ||
                    (def->DataType() == ftString && f->DataType() == ftFixedChar);
    if (!sameKind) {
      DatabaseError(Format(_SFieldTypeMismatch, f->FieldName().c_str(),
                           FieldTypeName(f->DataType()), FieldTypeName(def->DataType())),
                    this);
    }
    f->Bind(true, def->FieldNo(), 0);
  }
}

// --- Notifications ---

void TDataSet::EventListChange(const std::string& id, TEventInfo* entry) {
  for (int i = 0; i < kEntryCount; ++i) {
    if (id == kDataSetIds[i]) {
      entries_[i] = entry;
      return;
    }
  }
  TComponent::EventListChange(id, entry);
}

void TDataSet::SendNotify(int EntryIndex, const TDataSetNotifyEvent& handler) {
  // Nobody listens: the handler at once (every move of the cursor comes
  // here twice).
  if (entries_[EntryIndex] == nullptr) {
    if (handler) handler(this);
    return;
  }
  TEvent_DataSet_Notify data{this};
  DataSetNotifyCall call{handler, this};
  SendEventDirectlyEx(entries_[EntryIndex], &data,
                      ProcToEventHandler(&call, &DataSetNotifyCall::Run));
}

void TDataSet::Notify(int Index) {
  if (entries_[Index] != nullptr || events_[Index]) SendNotify(Index, events_[Index]);
}

void TDataSet::DoAfterCancel() { Notify(evAfterCancel); }
void TDataSet::DoAfterClose() { Notify(evAfterClose); }
void TDataSet::DoAfterDelete() { Notify(evAfterDelete); }
void TDataSet::DoAfterEdit() { Notify(evAfterEdit); }
void TDataSet::DoAfterInsert() { Notify(evAfterInsert); }
void TDataSet::DoAfterOpen() {
  Notify(evAfterOpen);
  if (!IsEmpty()) DoAfterScroll();
}
void TDataSet::DoAfterPost() { Notify(evAfterPost); }
void TDataSet::DoAfterRefresh() { Notify(evAfterRefresh); }
void TDataSet::DoAfterScroll() { Notify(evAfterScroll); }
void TDataSet::DoBeforeCancel() { Notify(evBeforeCancel); }
void TDataSet::DoBeforeClose() { Notify(evBeforeClose); }
void TDataSet::DoBeforeDelete() { Notify(evBeforeDelete); }
void TDataSet::DoBeforeEdit() { Notify(evBeforeEdit); }
void TDataSet::DoBeforeInsert() { Notify(evBeforeInsert); }
void TDataSet::DoBeforeOpen() { Notify(evBeforeOpen); }
void TDataSet::DoBeforePost() { Notify(evBeforePost); }
void TDataSet::DoBeforeRefresh() { Notify(evBeforeRefresh); }
void TDataSet::DoBeforeScroll() { Notify(evBeforeScroll); }
void TDataSet::DoOnCalcFields() { Notify(evOnCalcFields); }
void TDataSet::DoOnNewRecord() { Notify(evOnNewRecord); }

void TDataSet::SendDataEvent(TDataEvent Event, intptr_t Info) {
  // Nobody listens: the default's work at once (every field write comes
  // here).
  if (entries_[kEntryDataEvent] == nullptr) {
    ProcessDataEvent(Event, Info);
    return;
  }
  TEvent_DataSet_DataEvent data{Event, Info};
  SendEventDirectlyEx(entries_[kEntryDataEvent], &data,
                      ProcToEventHandler(this, &TDataSet::DefaultDataEvent));
}

void TDataSet::DefaultDataEvent(void* self, TComEvent& event) {
  auto* data = static_cast<TEvent_DataSet_DataEvent*>(event.Data);
  static_cast<TDataSet*>(self)->ProcessDataEvent(data->Event, data->Info);
}

void TDataSet::ProcessDataEvent(TDataEvent Event, intptr_t Info) {
  if (Event == deFieldChange) {
    auto* field = reinterpret_cast<TField*>(Info);
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) SetModified(true);
    UpdateCalcFields();
    field->Change();
  } else if (Event == deFieldListChange) {
    fieldDefs_.SetUpdated(fieldDefs_.Updated() && Active());
  }
  if (disableCount_ == 0 && !dataSources_.empty()) {
    std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* s : sources) {
      if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end()) {
        s->DataEvent(Event, Info);
      }
    }
  } else if (disableCount_ != 0 &&
             ((Event == deUpdateState && state_ == dsInactive) || Event == deLayoutChange)) {
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
  if (disableCount_ == 1) SendNotify(kEntryDisabled, nullptr);
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ != 0) return;
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
  SendNotify(kEntryEnabled, nullptr);
}

void TDataSet::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  state_ = Value;
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

TDataSet::TTempState TDataSet::SetTempState(TDataSetState Value, TRecordBuffer Buffer) {
  TTempState old{state_, calcBuffer_};
  state_ = Value;
  calcBuffer_ = Buffer;
  return old;
}

void TDataSet::RestoreState(const TTempState& Saved) {
  state_ = Saved.State;
  calcBuffer_ = Saved.Buffer;
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(_SDataSetClosed, const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(_SDataSetOpen, const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(_SDataSetReadOnly, this);
}

// --- Buffers ---

int TDataSet::WantedBufferCount() const {
  int count = 1;
  for (TDataSource* s : dataSources_) {
    for (TDataLink* l : s->dataLinks_) count = std::max(count, l->bufferCount_);
  }
  return count;
}

void TDataSet::UpdateBufferCount() {
  if (!buffers_.empty()) SetBufferCount(WantedBufferCount());
}

void TDataSet::SetBufferCount(int Value) {
  if (Value == bufferCount_ && !buffers_.empty()) return;
  if (Value < bufferCount_ && recordCount_ > Value) {
    // Keep the window's records around the active one.
    int drop = std::max(0, activeRecord_ - Value + 1);
    for (int i = 0; i < drop; ++i) MoveBuffer(0, recordCount_ - 1);
    activeRecord_ -= drop;
    recordCount_ = Value;
    if (currentRecord_ >= 0) currentRecord_ = -1;
  }
  // buffers_[bufferCount_] is the spare: keep it last.
  while (static_cast<int>(buffers_.size()) < Value + 1) buffers_.push_back(AllocRecordBuffer());
  while (static_cast<int>(buffers_.size()) > Value + 1) {
    TRecordBuffer b = buffers_.back();
    buffers_.pop_back();
    FreeRecordBuffer(b);
  }
  bool grew = Value > bufferCount_;
  bufferCount_ = Value;
  if (grew && state_ == dsBrowse && recordCount_ > 0) {
    GetNextRecords();
    GetPriorRecords();
  }
}

void TDataSet::FreeBuffers() {
  for (TRecordBuffer& b : buffers_) FreeRecordBuffer(b);
  buffers_.clear();
  bufferCount_ = 0;
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
}

void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = eof_ = true;
}

void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = eof_ = false;
}

namespace {

// The buffer at Cur moved to New, the ones between shifted by one.
[[gnu::noinline]] void RotateBuffers(std::vector<TRecordBuffer>& buffers, int Cur, int New) {
  auto at = buffers.begin();
  if (Cur < New) {
    std::rotate(at + Cur, at + Cur + 1, at + New + 1);
  } else {
    std::rotate(at + New, at + Cur, at + Cur + 1);
  }
}

}  // namespace

void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (CurIndex - NewIndex == 1 || NewIndex - CurIndex == 1) {
    std::swap(buffers_[CurIndex], buffers_[NewIndex]);  // a window of one record scrolling
    return;
  }
  RotateBuffers(buffers_, CurIndex, NewIndex);
}

void TDataSet::SetCurrentRecord(int Index) {
  if (currentRecord_ == Index) return;
  TRecordBuffer b = buffers_[Index];
  switch (GetBookmarkFlag(b)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(b);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = Index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
  if (recordCount_ > 0) SetCurrentRecord(recordCount_ - 1);
  if (GetRecord(buffers_[recordCount_], gmNext, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else if (recordCount_ < bufferCount_) {
    ++recordCount_;
  } else {
    MoveBuffer(0, recordCount_);
    if (activeRecord_ > 0) --activeRecord_;
  }
  currentRecord_ = recordCount_ - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  if (GetRecord(buffers_[recordCount_], gmPrior, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(recordCount_, 0);
    if (recordCount_ < bufferCount_) ++recordCount_;
    if (activeRecord_ < recordCount_ - 1) ++activeRecord_;
  }
  currentRecord_ = 0;
  return true;
}

int TDataSet::GetNextRecords() {
  int n = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
  return n;
}

int TDataSet::GetPriorRecords() {
  int n = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++n;
  return n;
}

void TDataSet::Resync(uint8_t Mode) {
  if ((Mode & rmExact) != 0) {
    CursorPosChanged();
    if (GetRecord(buffers_[recordCount_], gmCurrent, true) != grOK) {
      DatabaseError(_SRecordNotFound, this);
    }
  } else if (GetRecord(buffers_[recordCount_], gmCurrent, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmNext, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  int count = (Mode & rmCenter) != 0 ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  while (count > 0 && GetPriorRecord()) --count;
  GetNextRecords();
  GetPriorRecords();
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  UpdateCursorPos();
  InternalRefresh();
  Resync(0);
  DoAfterRefresh();
}

// --- Navigation ---

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int moved = 0;
  if (!((Distance > 0 && !eof_) || (Distance < 0 && !bof_))) return 0;
  DoBeforeScroll();
  bof_ = eof_ = false;
  int oldCount = recordCount_;
  int scrolled = 0;
  auto finish = [&] {
    if (recordCount_ != oldCount) {
      DataEvent(deDataSetChange, 0);
    } else {
      DataEvent(deDataSetScroll, scrolled);
    }
  };
  try {
    while (Distance > 0) {
      if (activeRecord_ < recordCount_ - 1) {
        ++activeRecord_;
      } else {
        bool full = recordCount_ >= bufferCount_;
        if (!GetNextRecord()) {
          eof_ = true;
          break;
        }
        if (full) --scrolled;
        activeRecord_ = recordCount_ - 1;
      }
      --Distance;
      ++moved;
    }
    while (Distance < 0) {
      if (activeRecord_ > 0) {
        --activeRecord_;
      } else {
        bool full = recordCount_ >= bufferCount_;
        if (!GetPriorRecord()) {
          bof_ = true;
          break;
        }
        if (full) ++scrolled;
        activeRecord_ = 0;
      }
      ++Distance;
      --moved;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  DoAfterScroll();
  return moved;
}

bool TDataSet::Locate(const std::string&, const std::vector<Variant>&, uint8_t) { return false; }

Variant TDataSet::Lookup(const std::string&, const std::vector<Variant>&, const std::string&) {
  return Null();
}

// --- Changes ---

void TDataSet::CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*Operation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (ErrorEvent) ErrorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort("");
    }
  }
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation(&TDataSet::InternalEdit, onEditError_);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    LogFailureOf("Набор данных не перечитан", [&] { Resync(0); });
    throw;
  }
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  TBookmark current;
  if (recordCount_ > 0) GetBookmarkData(ActiveBuffer(), current);
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0) {
    SetBookmarkFlag(buffer, bfBOF);
  } else {
    SetBookmarkData(buffer, current);
  }
  if (recordCount_ < bufferCount_) ++recordCount_;
  CursorPosChanged();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  CursorPosChanged();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::SetFields(const std::vector<Variant>& Values) {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError(_SNotEditing, this);
  int n = std::min(static_cast<int>(Values.size()), fields_.Count());
  for (int i = 0; i < n; ++i) {
    if (!Values[i].IsEmpty()) fields_.Fields(i)->SetValue(Values[i]);
  }
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values) {
  Insert();
  SetFields(Values);
  Post();
}

void TDataSet::AppendRecord(const std::vector<Variant>& Values) {
  Append();
  SetFields(Values);
  Post();
}

Variant TDataSet::GetStateFieldValue(TDataSetState State, const TField* Field) {
  TTempState saved = SetTempState(State, ActiveBuffer());
  Variant v;
  try {
    v = Field->Value();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return v;
}

void TDataSet::Post() {
  UpdateRecord();
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation(&TDataSet::InternalPost, onPostError_);
  SetState(dsBrowse);
  Resync(0);
  DoAfterPost();
}

void TDataSet::InternalPost() {
  for (TField* f : fields_) {
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
      DatabaseError(Format(_SFieldRequired, f->DisplayName().c_str()), this);
    }
  }
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  bool inserting = state_ == dsInsert;
  if (inserting) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  DoAfterCancel();
  if (inserting) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(_SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, onDeleteError_);
  SetState(dsBrowse);
  Resync(0);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
  if (entries_[kEntryCheckBrowseMode] == nullptr) {
    // Browsing (so open), nothing is pending: what the default would do is
    // tell the data sources (every move of the cursor comes here).
    if (state_ == dsBrowse) {
      DataEvent(deCheckBrowseMode, 0);
      return;
    }
    TComEvent event;
    DefaultCheckBrowseMode(this, event);
    return;
  }
  SendEventDirectlyEx(entries_[kEntryCheckBrowseMode], nullptr,
                      ProcToEventHandler(this, &TDataSet::DefaultCheckBrowseMode));
}

void TDataSet::DefaultCheckBrowseMode(void* self, TComEvent&) {
  auto* ds = static_cast<TDataSet*>(self);
  ds->CheckActive();
  ds->DataEvent(deCheckBrowseMode, 0);
  switch (ds->state_) {
    case dsEdit:
    case dsInsert:
      ds->UpdateRecord();
      if (ds->modified_) {
        ds->Post();
      } else {
        ds->Cancel();
      }
      break;
    case dsSetKey:
      ds->Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) {
    DatabaseError(_SNotEditing, this);
  }
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError(_SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  InternalInitRecord(ActiveBuffer());
  if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

// --- Bookmarks ---

TBookmark TDataSet::GetBookmark() {
  TBookmark bm;
  if (Active() && recordCount_ > 0 && bookmarkSize_ > 0 &&
      GetBookmarkFlag(ActiveBuffer()) == bfCurrent) {
    GetBookmarkData(ActiveBuffer(), bm);
  }
  return bm;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.empty()) return;
  CheckBrowseMode();
  if (!BookmarkValid(Bookmark)) DatabaseError(_SBookmarkNotFound, this);
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }

int TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) {
  if (A.empty() || B.empty()) return A.empty() ? (B.empty() ? 0 : -1) : 1;
  return A.compare(B);
}

bool TDataSet::PeekFieldData(const TField*, const char*&) { return false; }

TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode) {
  DatabaseError(Format(_SFieldAccessError, Field->DisplayName().c_str(), "Blob"), this);
}

// --- Calculated and lookup fields ---

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  TTempState saved = SetTempState(dsCalcFields, Buffer);
  try {
    ClearCalcFields(Buffer);
    CalculateLookupFields();
    DoOnCalcFields();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

void TDataSet::CalculateLookupFields() {
  for (TField* f : fields_) {
    if (f->FieldKind() != fkLookup || f->LookupDataSet() == nullptr) continue;
    std::vector<Variant> keys;
    bool allKeys = true;
    for (const std::string& name : SplitFieldNames(f->KeyFields())) {
      Variant v = FieldByName(name)->Value();
      if (v.IsNull()) allKeys = false;
      keys.push_back(v);
    }
    if (!allKeys || !f->LookupDataSet()->Active()) continue;
    Variant v = f->LookupDataSet()->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
    if (!v.IsClear()) f->SetValue(v);
  }
}

void TDataSet::UpdateCalcFields() {
  if (state_ != dsSetKey && hasCalcFields_ && ActiveBuffer() != nullptr &&
      (state_ == dsEdit || state_ == dsInsert)) {
    GetCalcFields(ActiveBuffer());
  }
}

TRecordBuffer TDataSet::StateRecordBuffer() const {
  switch (state_) {
    case dsBrowse:
    case dsBlockRead:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc:
    case dsFilter:
      return calcBuffer_;
    default:
      return nullptr;
  }
}

bool TDataSet::GetCalcFieldData(const char* Area, const TField* Field, void* Buffer) const {
  const char* p = Area + Field->Offset();
  if (p[0] == 0) return false;
  if (Buffer != nullptr) std::memcpy(Buffer, p + 1, static_cast<size_t>(Field->DataSize()));
  return true;
}

void TDataSet::SetCalcFieldData(char* Area, const TField* Field, const void* Buffer) {
  char* p = Area + Field->Offset();
  p[0] = Buffer != nullptr ? 1 : 0;
  if (Buffer != nullptr) {
    std::memcpy(p + 1, Buffer, static_cast<size_t>(Field->DataSize()));
  } else {
    std::memset(p + 1, 0, static_cast<size_t>(Field->DataSize()));
  }
}

// --- Filters ---

void TDataSet::SetFiltered(bool Value) {
  if (filtered_ == Value) return;
  filtered_ = Value;
  if (Active()) First();
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent Value) {
  onFilterRecord_ = Value;
  if (Active() && filtered_) First();
}

bool TDataSet::AskFilter(TRecordBuffer Buffer) {
  TTempState saved = SetTempState(dsFilter, Buffer);
  bool accept = true;
  try {
    onFilterRecord_(this, accept);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return accept;
}

// --- Data sources ---

void TDataSet::AddDataSource(TDataSource* Source) {
  dataSources_.push_back(Source);
  Source->dataSet_ = this;
  UpdateBufferCount();
  Source->DataEvent(deUpdateState, 0);
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
  Source->dataSet_ = nullptr;
  std::erase(dataSources_, Source);
  Source->DataEvent(deUpdateState, 0);
  UpdateBufferCount();
}
