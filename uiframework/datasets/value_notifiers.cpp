#include "uiframework/datasets/value_notifiers.h"

#include "core/bus/bus.h"
#include "core/refs/obj_ref.h"
#include "core/variants/variant_compare.h"
#include "uiframework/input/record_control.h"

TFHDataSetFieldValueChangeNotifier::TFHDataSetFieldValueChangeNotifier(
    TSBaseClass* Owner, TDataSet* DataSet, const std::string& FieldName,
    TSetOfChangeType NotifyOn, TValueChangedEvent OnValueChanged)
    : FFieldName(FieldName), FNotifyOn(NotifyOn), FOnValueChanged(OnValueChanged) {
  using N = TFHDataSetFieldValueChangeNotifier;
  AssignObjRef(this, FDataSet, DataSet);
  InstallEventHandler(Owner, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataSet, kEvAfterOpen, TComEventHandler::Bind<&N::hnd_AfterOpen>(this));
  InstallEventHandler(DataSet, kEvAfterCancel, TComEventHandler::Bind<&N::hnd_AfterCancel>(this));
  InstallEventHandler(GetRecordController(DataSet), kEvPrepareRecord,
                      TComEventHandler::Bind<&N::hnd_RecordPrepared>(this));
  if (!DataSet->Active()) return;
  OpenStep();
  if (!DataSet->IsEmpty()) NewValue(ct_RecordChange);
}

void TFHDataSetFieldValueChangeNotifier::OpenStep() {
  TField* field = FDataSet->FieldByName(FFieldName);
  AssignObjRef(this, FField, field);
  InstallEventHandler(field, kEvFieldChange,
                      TComEventHandler::Bind<&TFHDataSetFieldValueChangeNotifier::hnd_FieldChange>(this));
}

void TFHDataSetFieldValueChangeNotifier::NewValue(TChangeType ChangeType) {
  if (FDataSet == nullptr || FField == nullptr || FDataSet->ControlsDisabled()) return;
  Variant value = FField->Value();
  if (ChangeType == ct_ValueChange && FHasValue && dbIsVariantsEqual(value, FLastValue)) return;
  TEvent_FieldValueChanged data{FField, FLastValue, ChangeType};
  FLastValue = value;
  FHasValue = true;
  if ((FNotifyOn & ChangeTypeBit(ChangeType)) == 0) return;
  SendEventEx(this, kEvFieldValueChanged, &data, ProcToEventHandler(this, &DefaultNotify));
}

void TFHDataSetFieldValueChangeNotifier::DefaultNotify(void* self, TComEvent& event) {
  auto* notifier = static_cast<TFHDataSetFieldValueChangeNotifier*>(self);
  auto* data = static_cast<TEvent_FieldValueChanged*>(event.Data);
  if (notifier->FOnValueChanged) notifier->FOnValueChanged(data->Field, data->PrevValue, data->ChangeType);
}

void TFHDataSetFieldValueChangeNotifier::hnd_AfterOpen(TComEvent& event) {
  PassEvent(event);
  OpenStep();
}

void TFHDataSetFieldValueChangeNotifier::hnd_AfterCancel(TComEvent&) {
  FHasValue = false;
  NewValue(ct_RecordChange);
}

void TFHDataSetFieldValueChangeNotifier::hnd_RecordPrepared(TComEvent& event) {
  PassEvent(event);
  NewValue(ct_RecordChange);
}

void TFHDataSetFieldValueChangeNotifier::hnd_FieldChange(TComEvent&) { NewValue(ct_ValueChange); }

TFHFieldRelatedValueChangeNotifier::TFHFieldRelatedValueChangeNotifier(
    TSBaseClass* Owner, TDataSet* DataSet, const std::string& FieldName,
    TSetOfChangeType NotifyOn, TValueByFieldValue ValueByFieldValue,
    TRelatedValueChangedEvent OnValueChanged)
    : FNotifyOn(NotifyOn), FValueByFieldValue(ValueByFieldValue), FOnValueChanged(OnValueChanged) {
  InstallEventHandler(Owner, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  // Owned: it goes with this notifier.
  new TFHDataSetFieldValueChangeNotifier(
      this, DataSet, FieldName, kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHFieldRelatedValueChangeNotifier::FieldValueChanged>(this));
}

void TFHFieldRelatedValueChangeNotifier::FieldValueChanged(TField* Field, const Variant&,
                                                           TChangeType ChangeType) {
  Variant derived = FValueByFieldValue(Field->Value());
  if (ChangeType != ct_RecordChange && FHasValue && dbIsVariantsEqual(derived, FLastValue)) return;
  TEvent_RelatedValueChanged data{derived, FLastValue, ChangeType};
  FLastValue = derived;
  FHasValue = true;
  if ((FNotifyOn & ChangeTypeBit(ChangeType)) == 0) return;
  SendEventEx(this, kEvRelatedValueChanged, &data, ProcToEventHandler(this, &DefaultNotify));
}

void TFHFieldRelatedValueChangeNotifier::DefaultNotify(void* self, TComEvent& event) {
  auto* notifier = static_cast<TFHFieldRelatedValueChangeNotifier*>(self);
  auto* data = static_cast<TEvent_RelatedValueChanged*>(event.Data);
  if (notifier->FOnValueChanged) notifier->FOnValueChanged(data->NewValue, data->OldValue, data->ChangeType);
}
