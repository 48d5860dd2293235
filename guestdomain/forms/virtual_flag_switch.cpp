/*
 * Keeps a Boolean flag in a virtual dataset in step with two alternative fields of a record. A
 * change in either field goes through the link's handler to DoSetVirtualFields, which may change
 * the flag; a changed flag then selects which frame is shown and required. Before the card's
 * record is posted, the side not chosen is cleared. The constructor only stores its arguments, so
 * AfterConstruction must run before the switch is used.
 */
#include "guestdomain/forms/virtual_flag_switch.h"

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

void EditUnlessEditing(TDataSet* DataSet) {
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
}

void SetVirtualRecordReadOnlyByMaster(TVirtualFieldsLink* Link) {
  GetRecordController(Link->VirtualFieldsDataSet())
      ->SetRecordReadOnly(!Link->get_MasterRecordController()->CanChangeRecord());
}

// ---------------------------------------------------------------- handler

TVFHVirtualFlag::TVFHVirtualFlag(const TFieldSwitcherByVirtualFlagFieldNames& Names,
                                 TFHSwitchFieldsByVirtualFlag* Switch)
    : names_(Names) {
  // The reference is registered with this handler as its holder and becomes null when the switch
  // is freed, which SetVirtualFields tests for.
  AssignObjRef(this, switch_, Switch);
}

void TVFHVirtualFlag::SetVirtualFields() {
  if (switch_ == nullptr) return;
  EditUnlessEditing(Link()->VirtualFieldsDataSet());
  // The datasets are asked of the switch and not taken from the link, so a derived switch can keep
  // either field in another dataset.
  switch_->DoSetVirtualFields(
      !switch_->GetTrueFieldDataSet()->FieldByName(names_.TrueField)->IsNull(),
      !switch_->GetFalseFieldDataSet()->FieldByName(names_.FalseField)->IsNull());
}

void TVFHVirtualFlag::CheckVirtualFieldsEnabled() { SetVirtualRecordReadOnlyByMaster(Link()); }

// ---------------------------------------------------------------- switch

TFHSwitchFieldsByVirtualFlag::TFHSwitchFieldsByVirtualFlag(
    tCommonViewEditForm* Form, TVirtualFieldsLink* Link, bool DefaultFlag, bool Required,
    const TFieldSwitcherByVirtualFlagFieldNames& Names)
    : TCommonViewEditFormHandler(Form),
      required_(Required),
      defaultFlag_(DefaultFlag),
      names_(Names),
      link_(Link) {}

// This work is kept out of the constructor because it calls virtual methods, such as
// InstanceVirtualFieldsHandler and GetTrueFieldDataSet, and a base constructor would not reach a
// derived class's overrides.
void TFHSwitchFieldsByVirtualFlag::AfterConstruction() {
  using S = TFHSwitchFieldsByVirtualFlag;
  link_->SetForceMasterModified(true);
  link_->set_Handler(InstanceVirtualFieldsHandler());
  flagFrame_ = FindEditFrameByFieldName(Form, names_.Flag, FlagDataSet());
  trueFrame_ = FindEditFrameByFieldName(Form, names_.TrueField, GetTrueFieldDataSet());
  falseFrame_ = FindEditFrameByFieldName(Form, names_.FalseField, GetFalseFieldDataSet());
  // The notifiers are this switch's: they go with it.
  new TFHDataSetFieldValueChangeNotifier(this, FlagDataSet(), names_.Flag, kAllChangeTypes,
                                         TValueChangedEvent::Bind<&S::FlagChanged>(this));
  // A cancel can bring back the flag's earlier value, so the frames are selected again after it.
  InstallEventHandler(FlagDataSet(), kEvAfterCancel,
                      TComEventHandler::Bind<&S::hnd_FlagAfterCancel>(this));
  new TFHDataSetFieldValueChangeNotifier(this, GetFalseFieldDataSet(), names_.FalseField,
                                         ChangeTypeBit(ct_ValueChange),
                                         TValueChangedEvent::Bind<&S::DataFieldChanged>(this));
  new TFHDataSetFieldValueChangeNotifier(this, GetTrueFieldDataSet(), names_.TrueField,
                                         ChangeTypeBit(ct_ValueChange),
                                         TValueChangedEvent::Bind<&S::DataFieldChanged>(this));
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&S::hnd_BeforePost>(this));
  // The first selection is made here by hand, as no change has been reported yet. It needs the
  // three frames found above.
  SelectRequiredAndVisibleField();
}

TVirtualFieldsHandler* TFHSwitchFieldsByVirtualFlag::InstanceVirtualFieldsHandler() {
  return new TVFHVirtualFlag(names_, this);
}

TDataSet* TFHSwitchFieldsByVirtualFlag::GetTrueFieldDataSet() { return link_->MasterDataSet(); }

TDataSet* TFHSwitchFieldsByVirtualFlag::GetFalseFieldDataSet() { return link_->MasterDataSet(); }

TField* TFHSwitchFieldsByVirtualFlag::FlagField() const {
  return FlagDataSet()->FieldByName(names_.Flag);
}

bool TFHSwitchFieldsByVirtualFlag::Flag() const {
  TField* flag = FlagField();
  return !flag->IsNull() && flag->AsBoolean();
}

void TFHSwitchFieldsByVirtualFlag::SetFlag(bool Value) {
  TField* flag = FlagField();
  // A null flag is written even when Value is false. Flag() reads the same before and after, but
  // the field then holds a real value.
  if (!flag->IsNull() && flag->AsBoolean() == Value) return;
  EditUnlessEditing(FlagDataSet());
  flag->SetAsBoolean(Value);
}

void TFHSwitchFieldsByVirtualFlag::DoSetVirtualFields(bool TrueHasValue, bool FalseHasValue) {
  // When exactly one side is filled, TrueHasValue alone names it: (true, false) sets the flag to
  // true, (false, true) to false. With (false, false) the default is used, and (true, true) passes
  // both branches and changes nothing.
  if (TrueHasValue != FalseHasValue) {
    SetFlag(TrueHasValue);
  } else if (!TrueHasValue) {
    SetFlag(defaultFlag_);
  }
}

bool TFHSwitchFieldsByVirtualFlag::NeedValidateField(const std::string&) { return true; }

void TFHSwitchFieldsByVirtualFlag::SelectRequiredAndVisibleField() {
  const bool flag = Flag();
  const auto show = [&](TDBEditFrame* frame, TDataSet* dataSet, const std::string& field,
                        bool shown) {
    frame->SetVisible(shown);
    // The requirement is set together with the visibility, so a hidden field cannot block a post
    // by being empty under this reason.
    SetFieldRequiredByAlg(dataSet->FieldByName(field), shown && required_, kSwitchRequiredReason);
  };
  show(trueFrame_, GetTrueFieldDataSet(), names_.TrueField, active_ && flag);
  show(falseFrame_, GetFalseFieldDataSet(), names_.FalseField, active_ && !flag);
}

void TFHSwitchFieldsByVirtualFlag::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  SelectRequiredAndVisibleField();
}

void TFHSwitchFieldsByVirtualFlag::SetRequired(bool Value) {
  if (required_ == Value) return;
  required_ = Value;
  SelectRequiredAndVisibleField();
}

void TFHSwitchFieldsByVirtualFlag::FlagChanged(TField*, const Variant&, TChangeType) {
  SelectRequiredAndVisibleField();
}

void TFHSwitchFieldsByVirtualFlag::DataFieldChanged(TField*, const Variant&, TChangeType) {
  // Emptying the only filled field also comes through here. Both sides are then empty, so the flag
  // returns to the default and the other frame may appear.
  if (link_->Handler() != nullptr) link_->Handler()->SetVirtualFields();
}

void TFHSwitchFieldsByVirtualFlag::hnd_FlagAfterCancel(TComEvent& event) {
  PassEvent(event);
  SelectRequiredAndVisibleField();
}

void TFHSwitchFieldsByVirtualFlag::ClearField(TDataSet* DataSet, const std::string& FieldName) {
  TField* field = DataSet->FieldByName(FieldName);
  // A field that is already null is skipped, so the dataset is not put into edit for nothing.
  if (field->IsNull()) return;
  EditUnlessEditing(DataSet);
  field->Clear();
}

void TFHSwitchFieldsByVirtualFlag::hnd_BeforePost(TComEvent& event) {
  PassEvent(event);
  auto* handler = As<TVFHVirtualFlag>(link_->Handler());
  // Clearing depends on the link still having a handler of this kind and on its IsActive, which a
  // derived handler can override to keep both values.
  if (handler == nullptr || !handler->IsActive()) return;
  // With both fields filled and the flag true, only the false side is cleared; with the flag false
  // or null, only the true side. A switch that is not active clears both.
  if (!active_ || Flag()) ClearField(GetFalseFieldDataSet(), names_.FalseField);
  if (!active_ || !Flag()) ClearField(GetTrueFieldDataSet(), names_.TrueField);
}
