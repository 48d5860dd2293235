// The name fields of a foreign guest's card: which of them are required, the
// Latin names filled by transliteration at a button's press, and Latin
// letters typed into the Latin names whatever the keyboard layout.
#pragma once

#include <string>
#include <vector>

#include "uiframework/datasets/value_notifiers.h"
#include "uiframework/forms/cards/card_handler.h"

class TControl;

// The form attribute that holds the card's transliteration handler.
inline constexpr char kTransliterateFIOAttr[] = "3XO1U6AO1";
inline constexpr char _STransliterationNeedsEmptyLatinNames[] =
    "Для выполнения транслитерации ФИО на латинском языке должны быть пустыми";

// A surname or a given name is required, and the Latin form of each one
// given: "ФамилияЛат" exactly when "Фамилия" is filled, "ИмяЛат" exactly
// when "Имя" is, "Имя" when "Фамилия" is empty and "Фамилия" when "Имя"
// is. Follows every change of "Фамилия", "Имя" and "Отчество".
class TFHFIORequiredFields : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHFIORequiredFields, TCommonViewEditFormHandler)
 public:
  explicit TFHFIORequiredFields(tCommonViewEditForm* Form);

 private:
  void NameChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
};

// The button "Button_Transliterate" (it must exist): enabled while the
// record may be changed; a press fills the empty Latin names from the
// Russian ones, and only warns when a Latin name is filled already.
class TFHTransliterateFIO : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHTransliterateFIO, TCommonViewEditFormHandler)
 public:
  // The card's handler, made on the first call.
  static TFHTransliterateFIO* CreateIfNeeded(tCommonViewEditForm* Form);
  void UpdateButtonState();

 protected:
  explicit TFHTransliterateFIO(tCommonViewEditForm* Form);
  ~TFHTransliterateFIO() override;

 private:
  void hnd_Click(TComEvent& event);
  void hnd_PrepareRecord(TComEvent& event);

  TControl* button_;
};

// A Russian letter typed into one of the fields is taken as the Latin key
// at its place (ChangeLayoutRusLatUpper); the keys without one type nothing.
// Contract: each field's frame has the framework's data-aware edit.
class TFHForceLatinKeyboardLayout : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHForceLatinKeyboardLayout, TCommonViewEditFormHandler)
 public:
  TFHForceLatinKeyboardLayout(tCommonViewEditForm* Form, const std::vector<std::string>& Fields);

 private:
  void hnd_KeyPress(TComEvent& event);
};
