#include "guestdomain/cards/document_validators.h"

#include "core/refs/obj_ref.h"
#include "guestdomain/cards/check_digits.h"
#include "guestdomain/common/guest_lookups.h"
#include "lib/masks/regex_program.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/input/data_utils.h"

// Rows 3 and 4 allow exactly "82" or "83", and two characters that are each
// a Russian letter or a digit: a vertical bar is no part of either serial.
const std::array<TDocumentNumberAndSerialRule, kDocumentRuleCount> kDocumentNumberAndSerialRules = {
    {
        {16, "паспорта СССР", "[\\d]{6}", "число из диапазона 500001—750000",
         "([IVXLC]{1,8}|[\\d]{1,3})\\-[а-яА-ЯёЁ]{2}",
         "\r\n - число из одной—восьми римских цифр, дефис, две русские буквы;"
         "\r\n - число из одной—трёх арабских цифр, дефис, две русские буквы"},
        {17, "удостоверения беженца", "\\d{6,7}", "6 или 7 цифр", "[a-zA-Zа-яА-ЯёЁ]|\\d{2}",
         "одну букву латинского или русского алфавита, или 2 цифры"},
        {18, "вида на жительство ИГ", "[\\d]{7}", "семизначное число", "8[23]", "число 82 или 83"},
        {19, "вида на жительство ЛБГ", "[\\d]{7}", "семизначное число", "[а-яА-ЯёЁ\\d]{2}",
         "\r\n - две русские буквы;\r\n - русскую букву и арабскую цифру;"
         "\r\n - арабскую цифру и русскую букву;\r\n - две арабские цифры"},
        {20, "паспорта РФ", "[\\d]{6}", "шестизначное число", "[\\d]{4}", "четырёхзначное число"},
        {21, "загран. паспорта", "[\\d]{7}", "семизначное число", "[\\d]{2}", "двузначное число"},
        {22, "загран. паспорта нового образца", "[\\d]{7}", "семизначное число", "[\\d]{2}",
         "двузначное число"},
        {25, "визы", "[\\d]{7}", "семизначное число",
         "(\\d{2}|[А-ЯЁ]{1,2}|([А-ЯЁ](-?\\d|-(IX|IV|V?I{0,3}))))",
         "\r\n - две арабские цифры;\r\n - одну русскую букву;"
         "\r\n - одну русскую букву и одну арабскую цифру;"
         "\r\n - одну русскую букву, дефис и одну арабскую цифру;"
         "\r\n - одну русскую букву, дефис и одну римскую цифру;\r\n - две русские буквы"},
        {53, "Вида на жительство ЛБГ (с биометрией)", "\\d{7}", "семизначное число", "90",
         "число 90"},
        {56, "удостоверения личности гражданина Республики Казахстан", "\\d{9,12}",
         "от 9 до 12 цифр включительно", ".*", ""},
    }};

namespace {

// USSR passports: numbers within this range only.
constexpr uint16_t kUSSRPassportGroup = 16;
constexpr int64_t kUSSRPassportLow = 500001;
constexpr int64_t kUSSRPassportHigh = 750000;

[[noreturn]] void RaiseWrongText(const char* Word, const TDocumentNumberAndSerialRule& Rule,
                                 const char* Description) {
  throw EAbortValidation(Format("Поле \"%s\" %s заполнено неверно! %s представляет собой %s.", Word,
                                Rule.Name, Word, Description));
}

}  // namespace

TAbstractDocumentNumberAndSerialValidator::TAbstractDocumentNumberAndSerialValidator(
    TDataSetRecordController* Controller, std::string SerialFieldName, std::string NumberFieldName)
    : TFieldValidator(Controller),
      FSerialFieldName(std::move(SerialFieldName)),
      FNumberFieldName(std::move(NumberFieldName)) {
  FRuleByType.fill(-1);
}

TAbstractDocumentNumberAndSerialValidator::~TAbstractDocumentNumberAndSerialValidator() = default;

int TAbstractDocumentNumberAndSerialValidator::RuleOf(TDataSet* DataSet, uint8_t Type) {
  if (FRuleByType[Type] < 0) {
    TCustomConnection* connection = GetServiceDbConnection(DataSet);
    FRuleByType[Type] = 0;
    for (size_t i = 0; i < kDocumentRuleCount; ++i) {
      if (IsDocumentTypeInGroup(connection, Type, kDocumentNumberAndSerialRules[i].Group)) {
        FRuleByType[Type] = static_cast<int8_t>(i + 1);
        break;
      }
    }
  }
  return FRuleByType[Type] - 1;
}

bool TAbstractDocumentNumberAndSerialValidator::Matches(size_t Index, bool Serial,
                                                        const std::string& Text) {
  std::unique_ptr<TRegexProgram>& program = FPrograms[2 * Index + (Serial ? 1 : 0)];
  if (program == nullptr) {
    const TDocumentNumberAndSerialRule& rule = kDocumentNumberAndSerialRules[Index];
    const std::string pattern = Serial ? rule.SerialPattern : rule.NumberPattern;
    program = std::make_unique<TRegexProgram>("\\A(?:" + pattern + ")\\z", false, true);
  }
  return program->Find(Text.data(), Text.size());
}

void TAbstractDocumentNumberAndSerialValidator::DoValidateField(TField* Field, bool Interactive,
                                                                bool WholeRecord) {
  const bool serial = Field->FieldName() == FSerialFieldName;
  if (serial || Field->FieldName() == FNumberFieldName) {
    // One read of the value: a text is never null, so only an empty one
    // asks.
    const std::string text = Field->AsString();
    if (!text.empty() || !Field->IsNull()) ValidateText(Field->DataSet(), serial, text);
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}

void TAbstractDocumentNumberAndSerialValidator::ValidateText(TDataSet* DataSet, bool Serial,
                                                             const std::string& Text) {
  const int index = RuleOf(DataSet, static_cast<uint8_t>(GetDocumentType(DataSet)));
  if (index < 0) return;
  const TDocumentNumberAndSerialRule& rule = kDocumentNumberAndSerialRules[index];
  const char* word = Serial ? "Серия" : "Номер";
  const char* description = Serial ? rule.SerialDescription : rule.NumberDescription;
  if (!Matches(static_cast<size_t>(index), Serial, Text)) RaiseWrongText(word, rule, description);
  int64_t number = 0;
  if (!Serial && rule.Group == kUSSRPassportGroup &&
      (!TryStrToInt64(Text, number) || number < kUSSRPassportLow || number > kUSSRPassportHigh)) {
    RaiseWrongText(word, rule, description);
  }
}

TDocumentNumberAndSerialValidator::TDocumentNumberAndSerialValidator(
    TDataSetRecordController* Controller, std::string SerialFieldName, std::string NumberFieldName,
    std::string DocTypeFieldName)
    : TAbstractDocumentNumberAndSerialValidator(Controller, std::move(SerialFieldName),
                                                std::move(NumberFieldName)),
      FDocTypeFieldName(std::move(DocTypeFieldName)) {}

int32_t TDocumentNumberAndSerialValidator::GetDocumentType(TDataSet* DataSet) {
  // Kept between checks; a field that is freed (a reopened dataset makes
  // its fields anew) clears it.
  if (FDocTypeField == nullptr || FDocTypeField->DataSet() != DataSet) {
    AssignObjRef<TField>(this, FDocTypeField, DataSet->FieldByName(FDocTypeFieldName));
  }
  return FDocTypeField->AsInteger();
}

void TFVVisaIdentifier::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  if (Field->FieldName() == "ИдентВизы" && IsDocumentAVisa(Field->DataSet())) {
    const std::string serial = Field->DataSet()->FieldByName("Серия")->AsString();
    if (serial.size() == 2 && StringContainsOnlyDigits(serial)) {
      TRequiredFieldValidator::ValidateField(Field);
    }
  }
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
}
