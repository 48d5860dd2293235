#include "uiframework/forms/cards/dependent_fields_enable.h"

#include "core/sys/guid_string.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/input/record_control.h"

TFHBaseDependentFieldsEnable::TFHBaseDependentFieldsEnable(tCommonViewEditForm* Form,
                                                           std::string Name,
                                                           TDependentFieldsRule Rule)
    : TCommonViewEditFormHandler(Form),
      name_(Name.empty() ? CreateGUIDString() : std::move(Name)),
      rule_(Rule) {}

void TFHBaseDependentFieldsEnable::SetLeadingField(TDataSet* DataSet,
                                                   const std::string& FieldName) {
  leadingDataSet_ = DataSet != nullptr ? DataSet : GetDataSet();
  leadingFieldName_ = FieldName;
  new TFHDataSetFieldValueChangeNotifier(
      this, leadingDataSet_, FieldName, kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHBaseDependentFieldsEnable::OnLeadingFieldChange>(this));
}

void TFHBaseDependentFieldsEnable::SetDependentFields(TDataSet* DataSet,
                                                      std::vector<std::string> FieldNames,
                                                      bool RequiredWhenEnabled) {
  dependentFields_.push_back(
      {DataSet != nullptr ? DataSet : GetDataSet(), std::move(FieldNames), RequiredWhenEnabled});
}

void TFHBaseDependentFieldsEnable::TurnOn() {
  if (GetDataSet()->Active()) CheckEnable(false);
}

bool TFHBaseDependentFieldsEnable::GetDependentFieldsEnabled(TField* LeadingField) {
  if (rule_) return rule_(LeadingField);
  return !LeadingField->IsNull();
}

void TFHBaseDependentFieldsEnable::CheckEnable(bool ClearAllowed) {
  if (leadingDataSet_ == nullptr || !leadingDataSet_->Active()) return;
  const bool enabled = GetDependentFieldsEnabled(leadingDataSet_->FieldByName(leadingFieldName_));
  for (const TDependentFieldsWithDataSet& group : dependentFields_) {
    for (const std::string& name : group.FieldNames) {
      TField* field = group.DataSet->FieldByName(name);
      SetFieldEnabled(this, name_, field, enabled);
      SetFieldRequiredByAlg(field, enabled && group.RequiredWhenEnabled, name_);
      if (clearOnDisabling_ && !enabled && ClearAllowed && !field->IsNull()) field->Clear();
    }
  }
}

void TFHBaseDependentFieldsEnable::OnLeadingFieldChange(TField*, const Variant&,
                                                        TChangeType Change) {
  CheckEnable(Change == ct_ValueChange);
}

TFHDependentFieldsEnable::TFHDependentFieldsEnable(tCommonViewEditForm* Form, std::string Name,
                                                   const std::string& LeadingFieldName,
                                                   std::vector<std::string> DependentFieldNames,
                                                   TDependentFieldsRule Rule)
    : TFHBaseDependentFieldsEnable(Form, std::move(Name), Rule) {
  SetLeadingField(nullptr, LeadingFieldName);
  SetDependentFields(nullptr, std::move(DependentFieldNames), false);
  SetClearOnDisabling(true);
  TurnOn();
}
