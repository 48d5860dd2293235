// Dependent fields of a record card: fields that a leading field enables
// (and may require) while it holds a value, or while a rule says so, and
// that are cleared when the user's change disables them. Several handlers
// may disable one field under their own names; it is enabled only when
// every one of them enables it.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/delegate.h"
#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TDataSet;
class TField;

// Whether the leading field's value enables the dependents.
using TDependentFieldsRule = Delegate<bool(TField* LeadingField)>;

struct TDependentFieldsWithDataSet {
  TDataSet* DataSet = nullptr;
  std::vector<std::string> FieldNames;
  bool RequiredWhenEnabled = false;
};

class TFHBaseDependentFieldsEnable : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHBaseDependentFieldsEnable, TCommonViewEditFormHandler)
 public:
  // Name: the reason and algorithm under which fields are enabled and
  // required (a new GUID when empty). Rule may be unassigned: the leading
  // field then enables while it is not null.
  TFHBaseDependentFieldsEnable(tCommonViewEditForm* Form, std::string Name,
                               TDependentFieldsRule Rule);

  // DataSet nil: the card's dataset. Listens to value and record changes.
  void SetLeadingField(TDataSet* DataSet, const std::string& FieldName);
  // Appends a group of dependents (DataSet nil: the card's dataset).
  void SetDependentFields(TDataSet* DataSet, std::vector<std::string> FieldNames,
                          bool RequiredWhenEnabled);
  void SetClearOnDisabling(bool Value) { clearOnDisabling_ = Value; }
  // Checks at once when the card's dataset is open.
  void TurnOn();

  bool GetDependentFieldsEnabled(TField* LeadingField);
  // Enables, requires and (with ClearAllowed and clearing on) clears the
  // dependents; a missing dependent fails with the dataset's error.
  void CheckEnable(bool ClearAllowed);
  const std::string& Name() const { return name_; }

 private:
  void OnLeadingFieldChange(TField* Field, const Variant& Previous, TChangeType Change);

  std::vector<TDependentFieldsWithDataSet> dependentFields_;
  std::string name_;
  TDataSet* leadingDataSet_ = nullptr;
  std::string leadingFieldName_;
  TDependentFieldsRule rule_;
  bool clearOnDisabling_ = false;
};

// The ready-made combination: the leading field and one group of
// dependents on the card's dataset, not required, cleared when disabled,
// checked at once.
class TFHDependentFieldsEnable : public TFHBaseDependentFieldsEnable {
  KALO_CLASS(TFHDependentFieldsEnable, TFHBaseDependentFieldsEnable)
 public:
  TFHDependentFieldsEnable(tCommonViewEditForm* Form, std::string Name,
                           const std::string& LeadingFieldName,
                           std::vector<std::string> DependentFieldNames,
                           TDependentFieldsRule Rule = {});
};
