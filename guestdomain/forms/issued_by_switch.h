// The issuing authority of a document, typed as text ("КемВыдан") or chosen
// from the authority dictionary ("КодОргФМС"), switched by the virtual flag
// "РучнойВвод" of the shared issuing-authority panel
// (kDocumentIssuedByFrame). Documents of some types (group 49) only ever
// have a typed authority: the check box goes and the text is shown.
//
// The panel comes into a card through a control loader; the card's
// preparation installs the switch and, where the authority is demanded,
// its validator with InstallDocumentIssuedByVirtualFields.
#pragma once

#include <string>

#include "guestdomain/forms/virtual_flag_switch.h"
#include "uiframework/input/field_validator.h"

class TDataSetRecordController;

inline constexpr char kDocumentIssuedByFrame[] = "{B46C76C7-177F-4AD2-A563-E1A4FA57CA9E}";
inline constexpr char kManualInputFlag[] = "РучнойВвод";
inline constexpr char kIssuedByTextField[] = "КемВыдан";
inline constexpr char kIssuedByCodeField[] = "КодОргФМС";
inline constexpr char kDocumentTypeFieldName[] = "КодВидДок";
// Document types whose authority is always typed.
inline constexpr uint16_t kManualIssuedByDocumentGroup = 49;

inline constexpr char _SDocumentIssuedByRequired[] = "Укажите орган выдачи документа!";
inline constexpr char _SConfirmingDocumentIssuedByRequired[] =
    "Укажите орган выдачи документа, подтверждающего право на пребывание в РФ!";

// The names with the flag "РучнойВвод".
TFieldSwitcherByVirtualFlagFieldNames GetFieldSwitcherByVirtualFlagFieldNames(
    const std::string& FalseField, const std::string& TrueField);

class TFHSwitchFieldsByVirtualFlag_IssuedBy : public TFHSwitchFieldsByVirtualFlag {
  KALO_CLASS(TFHSwitchFieldsByVirtualFlag_IssuedBy, TFHSwitchFieldsByVirtualFlag)
 public:
  // A forced typed authority sets the flag; otherwise as the base.
  void DoSetVirtualFields(bool TrueHasValue, bool FalseHasValue) override;
  // The shown field only: the text while the flag is set, the choice
  // while it is not.
  bool NeedValidateField(const std::string& FieldName) override;
  // The master's document type is in group 49.
  bool IsManualInputForced();

 protected:
  friend class TFHSwitchFieldsByVirtualFlag;
  using TFHSwitchFieldsByVirtualFlag::TFHSwitchFieldsByVirtualFlag;
  // Also follows the document type of the card's dataset.
  void AfterConstruction() override;

 private:
  void DocumentTypeChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
};

// Demands an issuing authority: the shown field of the pair may not be
// left empty while the other is empty too.
class TFVDocumentIssuedBy : public TFieldValidator {
  KALO_CLASS(TFVDocumentIssuedBy, TFieldValidator)
 public:
  // Hangs on Controller; asks Switch which field is shown (and checks
  // nothing once Switch is gone with its card).
  TFVDocumentIssuedBy(TDataSetRecordController* Controller, TFHSwitchFieldsByVirtualFlag* Switch);
  // Whether the record of DataSet needs an authority at all.
  virtual bool NeedValidate(TDataSet* DataSet);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
  std::string message_ = _SDocumentIssuedByRequired;

 private:
  TFHSwitchFieldsByVirtualFlag* switch_ = nullptr;  // self-clearing
};

// The document that gives a foreign guest the right of stay: an authority
// only where the type demands it (AreDocumentIssuedByFieldsRequired).
class TFVRegistryConfirmingDocumentIssuedBy : public TFVDocumentIssuedBy {
  KALO_CLASS(TFVRegistryConfirmingDocumentIssuedBy, TFVDocumentIssuedBy)
 public:
  TFVRegistryConfirmingDocumentIssuedBy(TDataSetRecordController* Controller,
                                        TFHSwitchFieldsByVirtualFlag* Switch);
  bool NeedValidate(TDataSet* DataSet) override;
};

// What InstallDocumentIssuedByVirtualFields makes, chosen by the card:
// SwitchClass<T> and ValidatorClass<T> stand for the classes.
using TSwitchFieldsByVirtualFlagClass =
    TFHSwitchFieldsByVirtualFlag* (*)(tCommonViewEditForm* Form, TVirtualFieldsLink* Link,
                                      bool DefaultFlag, bool Required,
                                      const TFieldSwitcherByVirtualFlagFieldNames& Names);
using TDocumentIssuedByValidatorClass =
    TFVDocumentIssuedBy* (*)(TDataSetRecordController* Controller,
                             TFHSwitchFieldsByVirtualFlag* Switch);

template <class T>
TFHSwitchFieldsByVirtualFlag* SwitchClass(tCommonViewEditForm* Form, TVirtualFieldsLink* Link,
                                          bool DefaultFlag, bool Required,
                                          const TFieldSwitcherByVirtualFlagFieldNames& Names) {
  return TFHSwitchFieldsByVirtualFlag::Create<T>(Form, Link, DefaultFlag, Required, Names);
}
template <class T>
TFVDocumentIssuedBy* ValidatorClass(TDataSetRecordController* Controller,
                                    TFHSwitchFieldsByVirtualFlag* Switch) {
  return new T(Controller, Switch);
}

// The panel loaded on Form by the control loader LoaderName: its frames
// "DBEditFrame_True" and "DBEditFrame_False" are bound to the names' true
// and false fields, and a switch of SwitchClass on its link
// "VirtualFieldsLink_IssuedBy" (DefaultFlag false) chooses between them;
// with a ValidatorClass (nil: none) a validator on the record controller of
// the card's dataset demands an authority. A missing loader, link or frame
// raises the look-up's error.
TFHSwitchFieldsByVirtualFlag* InstallDocumentIssuedByVirtualFields(
    tCommonViewEditForm* Form, const std::string& LoaderName, TSwitchFieldsByVirtualFlagClass Class,
    TDocumentIssuedByValidatorClass ValidatorClass, bool Required,
    const TFieldSwitcherByVirtualFlagFieldNames& Names);
