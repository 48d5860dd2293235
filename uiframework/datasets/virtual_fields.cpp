#include "uiframework/datasets/virtual_fields.h"

#include "core/bus/bus.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/modified_field_values.h"
#include "uiframework/input/record_control.h"

KALO_PUBLISHED(TVirtualFieldsLink) {
  p.Property("MasterDataSource", &TVirtualFieldsLink::MasterDataSource,
             &TVirtualFieldsLink::set_MasteDataSource);
  p.Property("VirtualFieldsDataSource", &TVirtualFieldsLink::VirtualFieldsDataSource,
             &TVirtualFieldsLink::set_VirtualFieldsDataSource);
}

// ---------------------------------------------------------------- handler

TVirtualFieldsHandler::~TVirtualFieldsHandler() {
  if (link_ != nullptr && link_->handler_ == this) link_->handler_ = nullptr;
}

void TVirtualFieldsHandler::SetLink(TVirtualFieldsLink* Link) { link_ = Link; }

// ---------------------------------------------------------------- data links

class TVirtualFieldsLink::TVFDataLink : public TDataLink {
  KALO_CLASS(TVFDataLink, TDataLink)
 public:
  TVFDataLink(TVirtualFieldsLink* Link, bool Master) : link_(Link), master_(Master) {}

 protected:
  void ActiveChanged() override {
    if (master_) {
      link_->MasterActiveChanged(Active());
    } else if (Active()) {
      link_->ReinitRecord();
    }
  }
  void LayoutChanged() override {
    if (master_) {
      link_->CheckVirtualFieldsEnabled();
    } else {
      TDataLink::LayoutChanged();
    }
  }
  void UpdateData() override {
    if (master_) link_->MasterUpdateData();
  }
  void EditingChanged() override {
    if (!master_) link_->VirtualEditingChanged(Editing());
  }
  void RecordChanged(TField* Field) override {
    if (!master_ && Field != nullptr) link_->VirtualRecordChanged();
  }

 private:
  TVirtualFieldsLink* link_;
  bool master_;
};

// ---------------------------------------------------------------- link

namespace {

bool IsEditing(const TDataSet* ds) {
  return ds != nullptr &&
         (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey);
}

}  // namespace

TVirtualFieldsLink::TVirtualFieldsLink(TComponent* Owner)
    : TComponent(Owner),
      masterLink_(new TVFDataLink(this, true)),
      virtualLink_(new TVFDataLink(this, false)) {}

TVirtualFieldsLink::~TVirtualFieldsLink() {
  set_MasteDataSource(nullptr);
  set_VirtualFieldsDataSource(nullptr);
  SetMasterDataSet(nullptr);
  SetVirtualFieldsDataSet(nullptr);
  FreeObject(masterLink_);
  FreeObject(virtualLink_);
  if (handler_ != nullptr) {
    handler_->link_ = nullptr;
    FreeObject(handler_);
  }
}

void TVirtualFieldsLink::set_Handler(TVirtualFieldsHandler* Value) {
  handler_ = Value;
  if (Value != nullptr) Value->SetLink(this);
  ReinitRecord();
}

bool TVirtualFieldsLink::get_Active() const {
  return handler_ != nullptr && master_ != nullptr && virtual_ != nullptr &&
         masterLink_->Active() && virtualLink_->Active();
}

TDataSetRecordController* TVirtualFieldsLink::get_MasterRecordController() const {
  return master_ != nullptr ? GetRecordController(master_) : nullptr;
}

TDataSetRecordController* TVirtualFieldsLink::get_VirtualFieldsRecordController() const {
  return virtual_ != nullptr ? GetRecordController(virtual_) : nullptr;
}

void TVirtualFieldsLink::SetSource(TDataSource*& Source, TDataSource* Value, bool Master) {
  if (Value == Source) return;
  const auto handler = TComEventHandler::Bind<&TVirtualFieldsLink::hnd_SourceDataSet>(this);
  if (Source != nullptr) {
    RemoveEventHandler(Source, kEvSourceSetDataSet, handler);
    Source->RemoveFreeNotification(this);
  }
  (Master ? masterLink_ : virtualLink_)->SetDataSource(Value);
  Source = Value;
  if (Value != nullptr) {
    InstallEventHandler(Value, kEvSourceSetDataSet, handler);
    Value->FreeNotification(this);
  }
  TDataSet* ds = Value != nullptr ? Value->DataSet() : nullptr;
  if (Master) {
    SetMasterDataSet(ds);
  } else {
    SetVirtualFieldsDataSet(ds);
  }
}

void TVirtualFieldsLink::SetupMasterHandlers(TDataSet* DataSet, bool Install) {
  // The controller is made first, so that the link's before-post runs ahead
  // of the controller's validation and sees whether it copied back.
  TDataSetRecordController* controller = GetRecordController(DataSet);
  SetupEventHandler(DataSet, kEvBeforePost,
                    TComEventHandler::Bind<&TVirtualFieldsLink::hnd_BeforePost>(this), Install);
  SetupEventHandler(DataSet, kEvAfterPost,
                    TComEventHandler::Bind<&TVirtualFieldsLink::hnd_AfterPost>(this), Install);
  SetupEventHandler(DataSet, kEvAfterCancel,
                    TComEventHandler::Bind<&TVirtualFieldsLink::hnd_AfterCancel>(this), Install);
  SetupEventHandler(DataSet, kEvSelectiveRefresh,
                    TComEventHandler::Bind<&TVirtualFieldsLink::hnd_SelectiveRefresh>(this),
                    Install);
  SetupEventHandler(controller, kEvPrepareRecord,
                    TComEventHandler::Bind<&TVirtualFieldsLink::hnd_MasterPrepareRecord>(this),
                    Install);
  SetupEventHandler(controller, kEvValidateRecord,
                    TComEventHandler::Bind<&TVirtualFieldsLink::hnd_ValidateRecord>(this),
                    Install);
  if (Install) {
    DataSet->FreeNotification(this);
  } else {
    DataSet->RemoveFreeNotification(this);
  }
}

void TVirtualFieldsLink::SetMasterDataSet(TDataSet* DataSet) {
  if (DataSet == master_) return;
  if (master_ != nullptr) SetupMasterHandlers(master_, false);
  master_ = DataSet;
  if (DataSet == nullptr) return;
  SetupMasterHandlers(DataSet, true);
  ReinitRecord();
}

void TVirtualFieldsLink::SetVirtualFieldsDataSet(TDataSet* DataSet) {
  if (DataSet == virtual_) return;
  const auto prepare = TComEventHandler::Bind<&TVirtualFieldsLink::hnd_VirtualPrepareRecord>(this);
  if (virtual_ != nullptr) {
    RemoveEventHandler(GetRecordController(virtual_), kEvPrepareRecord, prepare);
    virtual_->RemoveFreeNotification(this);
  }
  virtual_ = DataSet;
  if (DataSet != nullptr) {
    InstallEventHandler(GetRecordController(DataSet), kEvPrepareRecord, prepare);
    DataSet->FreeNotification(this);
    ReinitRecord();
  }
}

void TVirtualFieldsLink::ReinitRecord() {
  if (!get_Active()) return;
  CheckVirtualFieldsEnabled();
  NewMasterRecord();
}

void TVirtualFieldsLink::SetVirtualFields() {
  if (get_Active()) handler_->SetVirtualFields();
}

void TVirtualFieldsLink::SetFromVirtualFields() {
  postPending_ = false;
  if (get_Active()) handler_->SetFromVirtualFields();
}

void TVirtualFieldsLink::CheckVirtualFieldsEnabled() {
  if (get_Active()) handler_->CheckVirtualFieldsEnabled();
}

void TVirtualFieldsLink::NewMasterRecord() {
  if (!get_Active()) return;
  inRebuild_ = true;
  virtual_->DisableControls();
  try {
    if (IsEditing(virtual_)) virtual_->Cancel();
    while (!virtual_->IsEmpty()) virtual_->Delete();
    virtual_->Insert();
    SetVirtualFields();
    if (master_->State() != dsInsert) PostVirtualUnvalidated();
  } catch (...) {
    virtual_->EnableControls();
    inRebuild_ = false;
    throw;
  }
  virtual_->EnableControls();
  inRebuild_ = false;
}

bool TVirtualFieldsLink::VirtualEditing() const { return IsEditing(virtual_); }

void TVirtualFieldsLink::PostVirtualUnvalidated() {
  TValidationPause pause(GetRecordController(virtual_));
  virtual_->Post();
}

void TVirtualFieldsLink::MasterActiveChanged(bool Active) {
  if (Active) NewMasterRecord();
}

void TVirtualFieldsLink::MasterUpdateData() {
  if (!inRebuild_ && VirtualEditing()) virtual_->UpdateRecord();
}

void TVirtualFieldsLink::VirtualEditingChanged(bool Editing) {
  if (!inRebuild_ && Editing) masterLink_->Edit();
}

void TVirtualFieldsLink::VirtualRecordChanged() {
  if (inRebuild_ || master_ == nullptr) return;
  masterLink_->Edit();
  if (virtual_ != nullptr && virtual_->Modified()) {
    master_->SetModified(true);
    if (forceMasterModified_) SetDataSetForceModified(master_);
  }
}

void TVirtualFieldsLink::hnd_SourceDataSet(TComEvent& event) {
  PassEvent(event);
  TSBaseClass* source = EventObject(event);
  if (source == nullptr) return;
  if (source == masterSource_) SetMasterDataSet(masterSource_->DataSet());
  if (source == virtualSource_) SetVirtualFieldsDataSet(virtualSource_->DataSet());
}

void TVirtualFieldsLink::hnd_BeforePost(TComEvent& event) {
  postPending_ = true;
  PassEvent(event);
  if (postPending_ && get_Active() && virtual_->Modified()) SetFromVirtualFields();
}

void TVirtualFieldsLink::hnd_AfterPost(TComEvent&) {
  if (get_Active() && VirtualEditing()) PostVirtualUnvalidated();
}

void TVirtualFieldsLink::hnd_AfterCancel(TComEvent&) {
  if (get_Active()) virtual_->Cancel();
}

void TVirtualFieldsLink::hnd_SelectiveRefresh(TComEvent& event) {
  if (virtual_ == nullptr || virtual_->State() != dsEdit) return;
  TDataSet* ds = virtual_;
  ds->DisableControls();
  Owned<TModifiedFieldValueStorage> storage(new TModifiedFieldValueStorage);
  try {
    storage->SaveModifiedFieldValues(ds);
    ds->Cancel();
    PassEvent(event);
    ds->Edit();
    storage->RestoreModifiedFieldValues(ds);
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

void TVirtualFieldsLink::hnd_MasterPrepareRecord(TComEvent& event) {
  PassEvent(event);
  NewMasterRecord();
}

void TVirtualFieldsLink::hnd_ValidateRecord(TComEvent&) {
  if (handler_ == nullptr || virtualSource_ == nullptr) return;
  TDataSet* ds = virtualSource_->DataSet();
  if (ds == nullptr) return;
  if (!ds->Active()) ds->Open();
  GetRecordController(ds)->ValidateRecord();
  SetFromVirtualFields();
}

void TVirtualFieldsLink::hnd_VirtualPrepareRecord(TComEvent& event) {
  PassEvent(event);
  CheckVirtualFieldsEnabled();
}

void TVirtualFieldsLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The handlers on a dataset or source end with it.
  if (AComponent == master_) master_ = nullptr;
  if (AComponent == virtual_) virtual_ = nullptr;
  if (AComponent == masterSource_) masterSource_ = nullptr;
  if (AComponent == virtualSource_) virtualSource_ = nullptr;
}
