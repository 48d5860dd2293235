// The question asked before an address is saved without a street although
// its settlement has streets (or planning structures) in the register.
#pragma once

#include <string>

#include "uiframework/input/field_validator.h"

inline constexpr char SStreetQuestionTitle[] = "Возможно, адрес указан неполностью";
inline constexpr char SStreetQuestionText[] =
    "Выбранный населённый пункт (%s) содержит улицы и планировочные структуры, но улица не "
    "указана. Вы уверены, что хотите сохранить такой адрес?";
inline constexpr char SStreetQuestionYesNote[] = "Сохранить адрес, не заполняя поле Улица";
inline constexpr char SStreetQuestionNoNote[] = "Вернуться и заполнить поле Улица";

// Asks the question about the settlement of that name; true for "Да". The
// default shows a message box with "Да" and "Нет" and their notes; tests
// replace it.
using TStreetQuestionProc = bool (*)(const std::string& SettlementName);
extern TStreetQuestionProc AskSaveWithoutStreet;

// With the whole record: an empty "Улица" whose settlement has actual
// descendants is saved only after "Да"; any other answer refuses the record
// silently (EAbort).
class TFVStreetRequirement : public TFieldValidator {
  KALO_CLASS(TFVStreetRequirement, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};
