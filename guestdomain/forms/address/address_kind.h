// The two kinds of address on one card: an address of the register (the
// FIAS part of the card) and a free-text address kept in "A_N_FIAS" (the
// other part), switched by "ТипАдреса".
#pragma once

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"
#include "uiframework/input/field_validator.h"

class TFHResizerByContent;

// "ТипАдреса" of a free-text address; every other value is of the register.
inline constexpr int32_t kFreeTextAddressType = 2;
inline constexpr char kFiasPartName[] = "ControlLoader_FIAS";
inline constexpr char kFreeTextPartName[] = "ControlLoader_NOT_FIAS";
inline constexpr char kFreeTextSourceName[] = "TableDataSource_A_N_FIAS";
inline constexpr char SFreeTextNeedsTown[] =
    "Одно из полей \"Город\" или \"Населенный пункт\" должно быть заполнено.";

// Shows the free-text part exactly for type 2 and the FIAS part otherwise:
// when the card is shown, after each record preparation, and on every value
// or record change of "ТипАдреса" (a change made meanwhile is ignored);
// after a value change the card fits its content.
class TFHAddressKind : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHAddressKind, TCommonViewEditFormHandler)
 public:
  explicit TFHAddressKind(tCommonViewEditForm* Form);
  void UpdateParts();

 private:
  void OnKindChange(TField*, const Variant&, TChangeType ChangeType);
  void hnd_Show(TComEvent& event);
  void hnd_PrepareRecord(TComEvent& event);
  TFHResizerByContent* resizer_;  // the card's
  bool updating_ = false;
};

// The free-text part needs a city or a settlement.
class TKaloAddressNOT_FIASValidator : public TFieldValidator {
  KALO_CLASS(TKaloAddressNOT_FIASValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateRecord(TDataSet* DataSet) override;
};

// Validates the free-text part with a free-text address (after the rest of
// the card's record check), writes the part's pending edits under the
// address's key once the address is posted (a new address has its key only
// then; should that fail, the address goes back into edit with its part
// kept, and the error passes on), and drops them when the address stops
// being a free-text one.
class TFHJointValidateAddress : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHJointValidateAddress, TCommonViewEditFormHandler)
 public:
  explicit TFHJointValidateAddress(tCommonViewEditForm* Form);
  TDataSet* FreeTextDataSet() const;

 private:
  void hnd_ValidateRecord(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  void OnKindChange(TField*, const Variant& PrevValue, TChangeType ChangeType);
};
