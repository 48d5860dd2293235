// The checks of the numbers and documents on a foreign guest's
// registration: the characters of the migration card's series and number
// and of some residence documents' numbers; the ownership of the chosen
// identity and host-side documents; the question about a migration card
// without a series; the visa identifier.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "guestdomain/cards/document_validators.h"
#include "uiframework/input/field_validator.h"

class TCustomConnection;

inline constexpr char _SInvalidCharacters[] = "Поле %s содержит недопустимые символы";
inline constexpr char _SDocumentOfAnotherPerson[] = "Выбранный документ принадлежит другому лицу!";
inline constexpr char _SMigrationCardSeriesTitle[] = "Не заполнена серия миграционной карты";
inline constexpr char _SMigrationCardSeriesText[] =
    "Проверьте наличие серии в бланке миграционной карты. Если серия есть, то нажмите кнопку "
    "«Заполнить серию», а затем укажите серию миграционной карты. Если серия в бланке "
    "миграционной карты не указана, то нажмите кнопку «Серия отсутствует».";
inline constexpr char _SFillSeries[] = "Заполнить серию";
inline constexpr char _SFillSeriesHint[] = "Вернуться в карточку и заполнить поле серии";
inline constexpr char _SNoSeries[] = "Серия отсутствует";
inline constexpr char _SNoSeriesHint[] = "Сохранить запись с незаполненной серией";
// Numbers of residence documents of this group follow the migration card's
// character rule.
inline constexpr int32_t kCyrillicNumberGroup = 4;

// Digits and the Cyrillic letters (А..я, Ё, ё) only; empty text passes.
bool HasOnlyCyrillicAndDigits(const std::string& Text);
// No registration of another person (any person when Person is 0) has
// Document as its identity document.
bool CanDocumentBeOwned(TCustomConnection* Connection, int32_t Person, int32_t Document);

class TFVKaloRegistryNumber : public TFieldValidator {
  KALO_CLASS(TFVKaloRegistryNumber, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// On post, a migration card with a number and no series asks once per
// record whether the series is missing indeed: "Заполнить серию" aborts the
// post without a message, "Серия отсутствует" is remembered for the record.
class TFVKaloMigrationCardSerial : public TFieldValidator {
  KALO_CLASS(TFVKaloMigrationCardSerial, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

  // The answers of the two buttons.
  static constexpr int kFillSeriesResult = 100;
  static constexpr int kNoSeriesResult = 101;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::set<std::string> confirmed_;  // record ids whose series is missing indeed
};

// The visa identifier rule with the visa test of the registration: its own
// residence document is a visa.
class TFVRegistryVisaIdentifier : public TFVVisaIdentifier {
  KALO_CLASS(TFVRegistryVisaIdentifier, TFVVisaIdentifier)
 public:
  using TFVVisaIdentifier::TFVVisaIdentifier;

 protected:
  bool IsDocumentAVisa(TDataSet* DataSet) override;
};
