// Data sources, data links and field data links.
#include <algorithm>

#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

KALO_PUBLISHED(TDataSource) {
  p.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(1);
  p.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  p.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(1);
  p.Event<TNotifyEvent>("OnStateChange", "TNotifyEvent", &TDataSource::OnStateChange,
                        &TDataSource::SetOnStateChange);
  p.Event<TDataChangeEvent>("OnDataChange", "TDataChangeEvent", &TDataSource::OnDataChange,
                            &TDataSource::SetOnDataChange);
  p.Event<TNotifyEvent>("OnUpdateData", "TNotifyEvent", &TDataSource::OnUpdateData,
                        &TDataSource::SetOnUpdateData);
}

// --- TDataSource ---

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Cleared first so that the state change caused by unlinking calls no handler.
  onStateChange_ = nullptr;
  if (dataSet_ != nullptr) {
    LogFailureOf("Источник данных не отвязан от набора", [&] { dataSet_->RemoveDataSource(this); });
  }
  // The loop ends even if a link's handler raises, because RemoveDataLink takes the link off the
  // list before it notifies it.
  while (!dataLinks_.empty()) {
    TDataLink* link = dataLinks_.back();
    LogFailureOf("Связь данных не отвязана", [&] { RemoveDataLink(link); });
  }
}

// Follows the chain from a dataset to the source it depends on, then to that source's dataset, and
// so on. If DataSet takes its records through this source, directly or further up, linking to it
// would close a circle. The depth limit ends the walk on a circle that does not include this
// source.
bool TDataSource::IsLinkedTo(TDataSet* DataSet) const {
  for (int depth = 0; DataSet != nullptr && depth < 1000; ++depth) {
    TDataSource* source = DataSet->GetDataSource();
    if (source == nullptr) return false;
    if (source == this) return true;
    DataSet = source->dataSet_;
  }
  return false;
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (IsLinkedTo(Value)) DatabaseError(_SCircularDataLink, this);
  TEvent_DataSource_SetDataSet data{Value};
  SendEventEx(this, kEvSourceSetDataSet, &data,
              ProcToEventHandler(this, &TDataSource::DefaultSetDataSet));
}

// Leaves the old dataset before joining the new one. dataSet_ is not written here, so the change
// itself rests on RemoveDataSource and AddDataSource.
void TDataSource::DefaultSetDataSet(void* self, TComEvent& event) {
  auto* source = static_cast<TDataSource*>(self);
  TDataSet* value = static_cast<TEvent_DataSource_SetDataSet*>(event.Data)->DataSet;
  if (source->dataSet_ == value) return;
  if (source->dataSet_ != nullptr) {
    source->dataSet_->RemoveFreeNotification(source);
    source->dataSet_->RemoveDataSource(source);
  }
  if (value != nullptr) {
    value->AddDataSource(source);
    value->FreeNotification(source);
  }
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) dataSet_->RemoveDataSource(this);
}

void TDataSource::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  NotifyState();
}

void TDataSource::Edit() {
  if (autoEdit_ && dataSet_ != nullptr && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

// A state change is always worked out anew, while other events are dropped as long as the source
// is inactive or disabled. Links hear of an event before the source's own handlers do.
void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
  if (Event == deUpdateState) {
    NotifyState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      // Info is a field only for deFieldChange; for a scroll it is a distance, so it must not be
      // cast there.
      TEvent_DataSource_DataChange data{Event == deFieldChange ? reinterpret_cast<TField*>(Info)
                                                               : nullptr};
      SendEventDirectlyEx(dataChangeEntry_, &data,
                          ProcToEventHandler(this, &TDataSource::DefaultDataChange));
      break;
    }
    case deUpdateRecord:
      if (onUpdateData_) onUpdateData_(this);
      break;
    default:
      break;
  }
}

void TDataSource::DefaultDataChange(void* self, TComEvent& event) {
  auto* source = static_cast<TDataSource*>(self);
  if (source->onDataChange_) {
    source->onDataChange_(source, static_cast<TEvent_DataSource_DataChange*>(event.Data)->Field);
  }
}

void TDataSource::NotifyLinks(TDataEvent Event, intptr_t Info) {
  // A link may remove itself or others while being told, so a copy is walked and links no longer
  // in the list are skipped.
  std::vector<TDataLink*> links = dataLinks_;
  for (TDataLink* l : links) {
    if (std::find(dataLinks_.begin(), dataLinks_.end(), l) != dataLinks_.end())
      l->DataEvent(Event, Info);
  }
}

void TDataSource::NotifyState() {
  TDataSetState state = enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive;
  if (state_ == state) return;
  // Stored before the links are told, since they ask the source for its state in UpdateState.
  state_ = state;
  NotifyLinks(deUpdateState, 0);
  if (onStateChange_) onStateChange_(this);
}

void TDataSource::AddDataLink(TDataLink* Link) {
  dataLinks_.push_back(Link);
  Link->dataSource_ = this;
  // The buffers are fitted to the new link before it turns active, because SetActive places its
  // window by the dataset's active record. Removal goes the other way: the link turns inactive
  // first.
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
  Link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
  Link->dataSource_ = nullptr;
  std::erase(dataLinks_, Link);
  Link->UpdateState();
  if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

void TDataSource::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvSourceDataChange) {
    // The entry is kept so that DataEvent can send this frequent event without looking it up by
    // its id.
    dataChangeEntry_ = entry;
  } else {
    TComponent::EventListChange(id, entry);
  }
}

// --- TDataLink ---

TDataLink::~TDataLink() {
  // With both flags already down, the UpdateState inside RemoveDataLink finds no change and calls
  // neither ActiveChanged nor EditingChanged on a half-destroyed object.
  active_ = false;
  editing_ = false;
  if (dataSource_ != nullptr) {
    TDataSource* source = dataSource_;
    LogFailureOf("Связь данных не отвязана", [&] { source->RemoveDataLink(this); });
  }
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (dataSource_ == Value) return;
  if (dataSourceFixed_) DatabaseError(_SDataSourceChange, Value);
  TEvent_DataLink_SetDataSource data{Value};
  SendEventEx(this, kEvLinkSetDataSource, &data,
              ProcToEventHandler(this, &TDataLink::DefaultSetDataSource));
}

void TDataLink::DefaultSetDataSource(void* self, TComEvent& event) {
  auto* link = static_cast<TDataLink*>(self);
  TDataSource* value = static_cast<TEvent_DataLink_SetDataSource*>(event.Data)->DataSource;
  if (link->dataSource_ == value) return;
  if (link->dataSource_ != nullptr) link->dataSource_->RemoveDataLink(link);
  if (value != nullptr) value->AddDataLink(link);
}

void TDataLink::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  UpdateState();
  DataEvent(deLayoutChange, 0);
  SendEvent(this, kEvLinkReadOnlyChange, nullptr);
}

void TDataLink::SetBufferCount(int Value) {
  if (Value < 1) Value = 1;
  if (bufferCount_ == Value) return;
  bufferCount_ = Value;
  if (TDataSet* ds = DataSet(); ds != nullptr && ds->Active()) ds->UpdateBufferCount();
}

// Counts from the link's own window: with the dataset's active record 7 and firstRecord_ 5 the
// result is 2. SetActiveRecord adds firstRecord_ back.
int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  return ds != nullptr && ds->Active() ? ds->activeRecord_ - firstRecord_ : 0;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active() || ds->state_ == dsSetKey) return;
  // The inner max keeps the upper bound at 0 for an empty dataset, as clamp needs bounds in order.
  ds->activeRecord_ = std::clamp(Value + firstRecord_, 0, std::max(0, ds->recordCount_ - 1));
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (ds == nullptr || !ds->Active()) return 0;
  // With 10 records loaded, firstRecord_ 7 and room for 5, the link has 3.
  return std::clamp(ds->recordCount_ - firstRecord_, 0, bufferCount_);
}

// The source's Edit changes the dataset's state, which comes back through UpdateState and sets
// editing_. The result is therefore false for a read-only link or when the dataset did not enter
// an edit state.
bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  // While set, DataEvent holds back field and record changes, so values written by UpdateData do
  // not come back as RecordChanged in the middle of the update.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::CheckBrowseMode() { SendEvent(this, kEvLinkCheckBrowseMode, nullptr); }

void TDataLink::UpdateState() {
  // Active goes before editing: ActiveChanged lets a field link find its field, which
  // EditingChanged then needs for CanModify.
  SetActive(dataSource_ != nullptr && dataSource_->State() != dsInactive);
  SetEditing(dataSource_ != nullptr && !readOnly_ &&
             (dataSource_->State() == dsEdit || dataSource_->State() == dsInsert ||
              dataSource_->State() == dsSetKey));
}

void TDataLink::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  if (Value) {
    firstRecord_ = 0;
    // Places the active record last in the window: record 7 with 5 buffers gives 3, a window of 3
    // to 7. Near the start it stays at 0.
    if (TDataSet* ds = DataSet()) firstRecord_ = std::max(0, ds->activeRecord_ - bufferCount_ + 1);
  }
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (editing_ == Value) return;
  editing_ = Value;
  EditingChanged();
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int count = 0;
      TDataSet* ds = DataSet();
      if (ds != nullptr && dataSource_->State() != dsSetKey) {
        // Where the link's first record went when the window scrolled, and
        // how far the link must follow to keep the active record in view.
        int active = ds->activeRecord_;
        // With firstRecord_ 3, 5 buffers and Info -1 the window becomes 2 to 6; an active record 7
        // lies one past it, so count is 1 and firstRecord_ returns to 3.
        int first = firstRecord_ + (Event == deDataSetScroll ? static_cast<int>(Info) : 0);
        int last = first + bufferCount_ - 1;
        if (active > last) {
          count = active - last;
        } else if (active < first) {
          count = active - first;
        }
        firstRecord_ = first + count;
      }
      if (Event == deDataSetChange) {
        DataSetChanged();
      } else if (Event == deDataSetScroll) {
        DataSetScrolled(count);
      } else {
        LayoutChanged();
      }
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField**>(Info));
      break;
    default:
      break;
  }
}

// --- TFieldDataLink ---

void TFieldDataLink::SetFieldName(const std::string& Value) {
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TDataSet* ds = DataSet();
  // The field is looked up only while the link is active, so a name set earlier takes effect in
  // ActiveChanged. LayoutChanged repeats the search because the dataset's fields may have been
  // replaced.
  SetField(Active() && ds != nullptr && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr);
}

void TFieldDataLink::SetField(TField* Value) {
  if (field_ == Value) return;
  field_ = Value;
  SetFieldEditing(TDataLink::Editing() && field_ != nullptr);
  RecordChanged(nullptr);
}

void TFieldDataLink::SetFieldEditing(bool Value) {
  if (fieldEditing_ == Value) return;
  fieldEditing_ = Value;
  // Entering or leaving the editing state drops the mark of a pending change, before the handler
  // runs.
  modified_ = false;
  if (onEditingChange_) onEditingChange_(this);
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && field_ != nullptr && field_->CanModify();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (onActiveChange_) onActiveChange_(this);
}

void TFieldDataLink::EditingChanged() { SetFieldEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::FocusControl(TField** Field) {
  if (*Field == nullptr || *Field != field_ || !onFocusControl_) return;
  // Clearing the caller's pointer tells the links asked later that the focus is taken; they return
  // at the null test above.
  if (onFocusControl_(this)) *Field = nullptr;
}

void TFieldDataLink::RecordChanged(TField* Field) {
  // Null stands for the whole record and concerns each link; a change of another field is ignored.
  if (Field != nullptr && Field != field_) return;
  SendNotifyEventDirectly(dataChangeEntry_, this, onDataChange_);
  modified_ = false;
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ != nullptr && onUpdateData_) onUpdateData_(this);
  // Reached only if the handler succeeds; after an exception modified_ stays set, and the next
  // UpdateData tries again.
  modified_ = false;
}

void TFieldDataLink::EventListChange(const std::string& id, TEventInfo* entry) {
  if (id == kEvFieldLinkDataChange) {
    dataChangeEntry_ = entry;
  } else {
    TDataLink::EventListChange(id, entry);
  }
}
