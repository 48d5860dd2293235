// The document that confirms a foreign guest's right of stay, on the
// registration card: whether one is needed and of which type (a visa for a
// visa-regime guest whose identity document does not do), the documents
// whose validity comes from an event, and those issued by the Ministry of
// Foreign Affairs.
#pragma once

#include <string>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/input/field_validator.h"

inline constexpr char _SResidenceTypeNotAllowed[] =
    "Указанный тип документа, подтверждающего право на пребывание (проживание), недопустим для "
    "%s.";
inline constexpr int32_t kStatelessState = 264;
// Document-type groups of the card's rules.
inline constexpr int32_t kForeignResidenceGroup = 3;
inline constexpr int32_t kStatelessResidenceGroup = 10;
inline constexpr int32_t kVisaFreeIdentityGroup = 50;
// Types with rules of their own.
inline constexpr int32_t kEventDocumentType = 37;
inline constexpr int32_t kVisaRegimeOnlyType = 39;
inline constexpr int32_t kForeignMinistryType = 40;
inline constexpr char kForeignMinistryIssuer[] = "МИД РОССИИ";
inline constexpr int32_t kForeignMinistryTerm = 8;
// Names of the requests that narrow the type's choice list.
inline constexpr char kResidenceTypesRequest[] =
    "TFHConfirmingDocumentTypeRequest.PrepareCustomRequest";
inline constexpr char kNoEventDocumentRequest[] = "86XIAH7W2";
inline constexpr char _SVisaRegimeState[] =
    "Для лиц с гражданством %s установлен визовый режим въезда в РФ.\r\nВ случае наличия визы её "
    "обязательно надо ввести.";

// The chooser of the card's "DBEditFrame_ConfirmingDocumentType"; nil on a
// card without that frame or where the type is typed in.
class TDBObjectChoice;
TDBObjectChoice* ResidenceTypeChoice(tCommonViewEditForm* Form);

// Whether the guest ("КодЛица") and the identity document ("ДокумИГ") of
// the record are chosen, and whether they need a visa: the guest's state
// has the visa regime and the document is not of group 50.
struct TResidenceNeed {
  bool Known = false;
  bool VisaNeeded = false;
};
TResidenceNeed GetResidenceNeed(TDataSet* DataSet);

// On post, after the fields: a needed residence document must be given,
// and a type other than a visa must be one for foreigners (group 3) or for
// stateless persons (group 10).
class TReristryDocumentTypeValidator : public TFieldValidator {
  KALO_CLASS(TReristryDocumentTypeValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateRecord(TDataSet* DataSet) override;
};

// Presets "КодВидДок" to a visa when one is needed, and clears a type that
// no residence field goes with, when the guest or the document changes (or
// a new record gets them). The type's choice list offers, once a guest is
// chosen, the types of the guest's group (stateless persons: 10, others:
// 3), without the visa-regime type 39 while no visa is needed.
class TFHConfirmingDocumentTypeRequest : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHConfirmingDocumentTypeRequest, TCommonViewEditFormHandler)
 public:
  explicit TFHConfirmingDocumentTypeRequest(tCommonViewEditForm* Form);
  // UserChange: the user chose a guest or a document.
  void Evaluate(bool UserChange);

 private:
  void UpdateChoiceList();
  void PartyChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void hnd_FinishTransaction(TComEvent& Event);
};

// Documents of type 37 take their validity from the one event that covers
// the registration date, and are offered only while exactly one does;
// those of type 40 are the Ministry's for 8.
class TFHConfirmingDocumentFields : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHConfirmingDocumentFields, TCommonViewEditFormHandler)
 public:
  explicit TFHConfirmingDocumentFields(tCommonViewEditForm* Form);

 private:
  void DisableEventDates();
  // The events that cover the registration date (at most 2 are counted);
  // From and To of the last one counted.
  int CountCoveringEvents(TDateTime& From, TDateTime& To);
  void TypeOrDateChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void hnd_PrepareRecord(TComEvent& Event);
};

// Warns when the user chooses the visa-regime type 39 for the residence
// document (not when the type stays what it was): the guest's state has the
// visa regime, so a visa must be entered if there is one.
class TFHConfirmingDocumentChoiceValidator : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHConfirmingDocumentChoiceValidator, TCommonViewEditFormHandler)
 public:
  explicit TFHConfirmingDocumentChoiceValidator(tCommonViewEditForm* Form);
  // The warning's text for the card's guest (empty without a state's name).
  std::string VisaRegimeWarning();

 private:
  void TypeChanged(TField* Field, const Variant& Previous, TChangeType Change);
  void hnd_ValidateChoice(TComEvent& Event);
  Variant remembered_;
};
