#include "guestdomain/forms/issued_by_switch.h"

#include "core/refs/obj_ref.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/guest_lookups.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/record_control.h"

TFieldSwitcherByVirtualFlagFieldNames GetFieldSwitcherByVirtualFlagFieldNames(
    const std::string& FalseField, const std::string& TrueField) {
  return {kManualInputFlag, FalseField, TrueField};
}

// ---------------------------------------------------------------- switch

void TFHSwitchFieldsByVirtualFlag_IssuedBy::AfterConstruction() {
  TFHSwitchFieldsByVirtualFlag::AfterConstruction();
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), kDocumentTypeFieldName, kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHSwitchFieldsByVirtualFlag_IssuedBy::DocumentTypeChanged>(this));
}

bool TFHSwitchFieldsByVirtualFlag_IssuedBy::IsManualInputForced() {
  TField* type = Link()->MasterDataSet()->FieldByName(kDocumentTypeFieldName);
  return !type->IsNull() &&
         IsDocumentTypeInGroup(GetServiceDbConnection(type->DataSet()), uint8_t(type->AsInteger()),
                               kManualIssuedByDocumentGroup);
}

void TFHSwitchFieldsByVirtualFlag_IssuedBy::DoSetVirtualFields(bool TrueHasValue,
                                                               bool FalseHasValue) {
  if (IsManualInputForced()) {
    SetFlag(true);
  } else {
    TFHSwitchFieldsByVirtualFlag::DoSetVirtualFields(TrueHasValue, FalseHasValue);
  }
}

void TFHSwitchFieldsByVirtualFlag_IssuedBy::DocumentTypeChanged(TField* Field, const Variant&,
                                                                TChangeType ChangeType) {
  const bool forced = IsManualInputForced();
  if (ChangeType == ct_ValueChange) {
    if (forced) {
      SetFlag(true);
    } else {
      TDataSet* master = Link()->MasterDataSet();
      const bool hasText = !master->FieldByName(Names().TrueField)->IsNull();
      const bool hasCode = !master->FieldByName(Names().FalseField)->IsNull();
      if (hasText == hasCode) SetFlag(DefaultFlag());
    }
  }
  FlagFrame()->SetVisible(!forced);
  std::string table;
  TryGetTableName(GetDataSet(), table);
  SetRequired(AreDocumentIssuedByFieldsRequired(table, Field));
}

bool TFHSwitchFieldsByVirtualFlag_IssuedBy::NeedValidateField(const std::string& FieldName) {
  return FieldName == (Flag() ? Names().TrueField : Names().FalseField);
}

// ---------------------------------------------------------------- validators

TFVDocumentIssuedBy::TFVDocumentIssuedBy(TDataSetRecordController* Controller,
                                         TFHSwitchFieldsByVirtualFlag* Switch)
    : TFieldValidator(Controller) {
  AssignObjRef(this, switch_, Switch);
}

bool TFVDocumentIssuedBy::NeedValidate(TDataSet*) { return true; }

void TFVDocumentIssuedBy::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (switch_ == nullptr || !switch_->NeedValidateField(Field->FieldName())) return;
  TDataSet* dataSet = Field->DataSet();
  if (!NeedValidate(dataSet)) return;
  if (dataSet->FieldByName(kIssuedByTextField)->IsNull() &&
      dataSet->FieldByName(kIssuedByCodeField)->IsNull())
    throw EAbortValidation(message_, Field);
}

TFVRegistryConfirmingDocumentIssuedBy::TFVRegistryConfirmingDocumentIssuedBy(
    TDataSetRecordController* Controller, TFHSwitchFieldsByVirtualFlag* Switch)
    : TFVDocumentIssuedBy(Controller, Switch) {
  message_ = _SConfirmingDocumentIssuedByRequired;
}

bool TFVRegistryConfirmingDocumentIssuedBy::NeedValidate(TDataSet* DataSet) {
  std::string table;
  TryGetTableName(DataSet, table);
  return AreDocumentIssuedByFieldsRequired(table, DataSet->FieldByName(kDocumentTypeFieldName));
}

// ---------------------------------------------------------------- install

TFHSwitchFieldsByVirtualFlag* InstallDocumentIssuedByVirtualFields(
    tCommonViewEditForm* Form, const std::string& LoaderName, TSwitchFieldsByVirtualFlagClass Class,
    TDocumentIssuedByValidatorClass ValidatorClass, bool Required,
    const TFieldSwitcherByVirtualFlagFieldNames& Names) {
  TComponent* loader = FindComponentByName(Form, LoaderName, true);
  auto* link = FindComponentOfClass<TVirtualFieldsLink>(loader, "VirtualFieldsLink_IssuedBy");
  FindComponentOfClass<TDBEditFrame>(loader, "DBEditFrame_True")->SetFieldName(Names.TrueField);
  FindComponentOfClass<TDBEditFrame>(loader, "DBEditFrame_False")->SetFieldName(Names.FalseField);
  TFHSwitchFieldsByVirtualFlag* created = Class(Form, link, false, Required, Names);
  if (ValidatorClass != nullptr) ValidatorClass(GetRecordController(Form->MainDataSet()), created);
  return created;
}
