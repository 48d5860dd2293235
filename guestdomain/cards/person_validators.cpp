/*
 * Checks a person's name fields and birth date while a card is being filled in, rejecting a bad
 * value by throwing EAbortValidation from the name check. The name validator picks an alphabet by
 * field name and checks the text byte by byte against it. Both validators finish with the
 * inherited check, which therefore runs only when their own check has not thrown.
 */
#include "guestdomain/cards/person_validators.h"

#include "guestdomain/cards/date_checks.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

// The letters of one alphabet in code page 1251, and the messages that name
// it.
struct TNameAlphabet {
  bool (*IsLetter)(unsigned char c);
  const char* CharactersMessage;
  const char* FirstLetterMessage;
};

// In code page 1251 the letters А to я fill 0xC0 to 0xFF without a gap, but Ё (0xA8) and ё (0xB8)
// lie apart and need their own tests.
bool IsRussianLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }
bool IsLatinLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

const TNameAlphabet kRussian = {
    &IsRussianLetter,
    "Поле '%s' может содержать только русские буквы, пробел, цифры и символы \\, /, -, '",
    "Поле '%s' должно начинаться с русской буквы"};
const TNameAlphabet kLatin = {
    &IsLatinLetter,
    "Поле '%s' может содержать только латинские буквы, пробел, цифры и символы \\, /, -, '",
    "Поле '%s' должно начинаться с латинской буквы"};

// Whole names are compared, so "ФамилияЛат" does not fall under "Фамилия". Null means the field
// holds no name and gets no alphabet check.
const TNameAlphabet* AlphabetOf(const std::string& FieldName) {
  for (const char* name : {"Фамилия", "Имя", "Отчество"}) {
    if (AnsiSameText(FieldName, name)) return &kRussian;
  }
  for (const char* name : {"ФамилияЛат", "ИмяЛат", "ОтчествЛат"}) {
    if (AnsiSameText(FieldName, name)) return &kLatin;
  }
  return nullptr;
}

bool IsNameSign(unsigned char c) {
  return c == ' ' || c == '\'' || c == '-' || c == '/' || c == '\\' || (c >= '0' && c <= '9');
}

void ValidateName(TField* Field, const TNameAlphabet& Alphabet) {
  const std::string name = TrimmedText(Field->AsString());
  if (name.empty()) return;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (!Alphabet.IsLetter(byte) && !IsNameSign(byte)) {
      throw EAbortValidation(Format(Alphabet.CharactersMessage, Field->DisplayName().c_str()));
    }
  }
  // A digit or sign passes the loop above but may not come first: "1Иван" fails only here. The
  // early return for empty text makes name[0] valid.
  if (!Alphabet.IsLetter(static_cast<unsigned char>(name[0]))) {
    throw EAbortValidation(Format(Alphabet.FirstLetterMessage, Field->DisplayName().c_str()));
  }
}

}  // namespace

void TFIOValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (const TNameAlphabet* alphabet = AlphabetOf(Field->FieldName())) {
    ValidateName(Field, *alphabet);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

void TBirthDateValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  // Unlike the name fields, this one is matched with its exact letter case.
  if (Field->FieldName() == "ДатаРожден" && !Field->IsNull()) {
    CheckDateField(Field, cdtmLessEqual, "дат%s рождения", true);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
