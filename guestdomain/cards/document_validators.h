// Validators of identity documents: the serial and the number by the
// document's group (a fixed table of ten groups with their patterns), and
// the visa identifier that a visa with a two-digit serial needs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "uiframework/input/field_validator.h"

class TRegexProgram;

// Shown by the program when a chosen document belongs to another person.
inline constexpr char SDocumentOwned[] = "Выбранный документ принадлежит другому лицу!";

// One row of the serial and number rules: a document group (of "GR_DOC"),
// the kind of document in the genitive for messages, and the patterns that
// the whole number and the whole serial must match, with their plain
// descriptions for messages. Patterns are regular expressions over code
// page 1251 bytes, letter case counting.
struct TDocumentNumberAndSerialRule {
  uint16_t Group;
  const char* Name;
  const char* NumberPattern;
  const char* NumberDescription;
  const char* SerialPattern;
  const char* SerialDescription;
};

inline constexpr size_t kDocumentRuleCount = 10;
// Tried in order; the first row whose group holds the document type decides.
extern const std::array<TDocumentNumberAndSerialRule, kDocumentRuleCount>
    kDocumentNumberAndSerialRules;

// Checks the serial field and the number field of a document record against
// the rules of the document's group:
// "Поле "Серия" паспорта РФ заполнено неверно! Серия представляет собой
// четырёхзначное число.". Numbers of USSR passports must also lie in
// 500001..750000. A document of no group is not checked.
//
// The group of each document type is looked up once for the validator's
// life (one card), and each pattern compiled once when first needed: the
// check runs on every keystroke-level validation of the card, and the
// dictionary of groups does not change while a card is open.
class TAbstractDocumentNumberAndSerialValidator : public TFieldValidator {
  KALO_CLASS(TAbstractDocumentNumberAndSerialValidator, TFieldValidator)
 public:
  TAbstractDocumentNumberAndSerialValidator(TDataSetRecordController* Controller,
                                            std::string SerialFieldName,
                                            std::string NumberFieldName);
  ~TAbstractDocumentNumberAndSerialValidator() override;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
  // The document type of DataSet's record (used as an 8-bit code).
  virtual int32_t GetDocumentType(TDataSet* DataSet) = 0;

 private:
  // The index of the rule that decides for Type; -1 for none.
  int RuleOf(TDataSet* DataSet, uint8_t Type);
  // Raises when Text, the serial (or number) of DataSet's document, breaks
  // the rule of the document's group.
  void ValidateText(TDataSet* DataSet, bool Serial, const std::string& Text);
  // Whether the whole of Text matches the serial (or number) pattern of
  // rule Index.
  bool Matches(size_t Index, bool Serial, const std::string& Text);

  std::string FSerialFieldName;
  std::string FNumberFieldName;
  // By document type: the rule's index + 1, 0 for none, -1 not looked up.
  std::array<int8_t, 256> FRuleByType;
  // Compiled patterns, by rule: number at 2 * index, serial at 2 * index + 1.
  std::array<std::unique_ptr<TRegexProgram>, 2 * kDocumentRuleCount> FPrograms;
};

// The document type is the integer value of a field of the same record.
class TDocumentNumberAndSerialValidator : public TAbstractDocumentNumberAndSerialValidator {
  KALO_CLASS(TDocumentNumberAndSerialValidator, TAbstractDocumentNumberAndSerialValidator)
 public:
  TDocumentNumberAndSerialValidator(TDataSetRecordController* Controller,
                                    std::string SerialFieldName, std::string NumberFieldName,
                                    std::string DocTypeFieldName);

 protected:
  int32_t GetDocumentType(TDataSet* DataSet) override;

 private:
  std::string FDocTypeFieldName;
  TField* FDocTypeField = nullptr;  // self-clearing
};

// A visa whose "Серия" is exactly two digits needs "ИдентВизы" (the
// required-field message); any other serial leaves it optional.
class TFVVisaIdentifier : public TFieldValidator {
  KALO_CLASS(TFVVisaIdentifier, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
  // Whether DataSet's record is a visa; registrations of the program decide
  // by their own fields.
  virtual bool IsDocumentAVisa(TDataSet* /*DataSet*/) { return true; }
};
