#include "guestdomain/forms/address/address_kind.h"

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/document_card_handlers.h"
#include "platform/classes/fields.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/forms.h"
#include "uiframework/input/record_control.h"

namespace {

bool IsFreeText(TDataSet* DataSet) {
  return DataSet->FieldByName("ТипАдреса")->AsInteger() == kFreeTextAddressType;
}

}  // namespace

TFHAddressKind::TFHAddressKind(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form), resizer_(new TFHResizerByContent(Form)) {
  InstallEventHandler(Form, kEvFormShow, TComEventHandler::Bind<&TFHAddressKind::hnd_Show>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHAddressKind::hnd_PrepareRecord>(this));
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "ТипАдреса", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHAddressKind::OnKindChange>(this));
  UpdateParts();
}

void TFHAddressKind::UpdateParts() {
  if (updating_ || !GetDataSet()->Active()) return;
  updating_ = true;
  const bool freeText = IsFreeText(GetDataSet());
  if (auto* part = As<TControl>(TryFindComponentByName(Form, kFreeTextPartName, true))) {
    part->SetVisible(freeText);
  }
  if (auto* part = As<TControl>(TryFindComponentByName(Form, kFiasPartName, true))) {
    part->SetVisible(!freeText);
  }
  updating_ = false;
}

void TFHAddressKind::OnKindChange(TField*, const Variant&, TChangeType ChangeType) {
  UpdateParts();
  if (ChangeType == ct_ValueChange) resizer_->ResizeFormByContent(false);
}

void TFHAddressKind::hnd_Show(TComEvent& event) {
  PassEvent(event);
  UpdateParts();
}

void TFHAddressKind::hnd_PrepareRecord(TComEvent& event) {
  PassEvent(event);
  UpdateParts();
}

void TKaloAddressNOT_FIASValidator::DoValidateRecord(TDataSet* DataSet) {
  TFieldValidator::DoValidateRecord(DataSet);
  if (TrimSp(DataSet->FieldByName("Город")->AsString()).empty() &&
      TrimSp(DataSet->FieldByName("НасПункт")->AsString()).empty()) {
    throw EAbortValidation(SFreeTextNeedsTown, DataSet->FieldByName("Город"));
  }
}

TFHJointValidateAddress::TFHJointValidateAddress(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  InstallEventHandler(GetRecordController(), kEvValidateRecord,
                      TComEventHandler::Bind<&TFHJointValidateAddress::hnd_ValidateRecord>(this));
  InstallEventHandler(GetDataSet(), kEvAfterPost,
                      TComEventHandler::Bind<&TFHJointValidateAddress::hnd_AfterPost>(this));
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "ТипАдреса", ChangeTypeBit(ct_ValueChange),
      TValueChangedEvent::Bind<&TFHJointValidateAddress::OnKindChange>(this));
  if (TDataSet* part = FreeTextDataSet()) {
    new TKaloAddressNOT_FIASValidator(::GetRecordController(part));
  }
}

TDataSet* TFHJointValidateAddress::FreeTextDataSet() const {
  auto* source = As<TDataSource>(TryFindComponentByName(Form, kFreeTextSourceName, true));
  return source != nullptr ? source->DataSet() : nullptr;
}

void TFHJointValidateAddress::hnd_ValidateRecord(TComEvent& event) {
  PassEvent(event);
  TDataSet* part = FreeTextDataSet();
  if (part == nullptr || !IsFreeText(GetDataSet())) return;
  if (!part->Active()) part->Open();
  ::GetRecordController(part)->ValidateRecord();
}

void TFHJointValidateAddress::hnd_AfterPost(TComEvent& event) {
  PassEvent(event);
  TDataSet* part = FreeTextDataSet();
  if (part == nullptr || !IsFreeText(GetDataSet()) ||
      (part->State() != dsEdit && part->State() != dsInsert)) {
    return;
  }
  try {
    part->FieldByName("КодАдреса")
        ->SetAsVariant(GetDataSet()->FieldByName("КодАдреса")->AsVariant());
    part->Post();
  } catch (...) {
    GetDataSet()->Edit();
    GetDataSet()->SetModified(true);
    throw;
  }
}

void TFHJointValidateAddress::OnKindChange(TField*, const Variant& PrevValue, TChangeType) {
  TDataSet* part = FreeTextDataSet();
  if (part == nullptr || PrevValue.IsNull() || PrevValue.IsEmpty() ||
      PrevValue.ToInteger() != kFreeTextAddressType) {
    return;
  }
  if (part->State() == dsEdit || part->State() == dsInsert) part->Cancel();
}
