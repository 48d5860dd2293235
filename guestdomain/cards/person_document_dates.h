// Validators of a record that links a person and an identity document (a
// registration): the document may not be issued before the person was born,
// and a birth certificate stops being an identity document at 14. The
// person's birth date comes from the person table ("ДатаРожден"), the
// document's issue date and type from "DOCUMENT" ("ДатаВыдачи",
// "КодВидДок"), each by the reference fields of the validated record.
#pragma once

#include <string>

#include "platform/rtl/variant.h"
#include "uiframework/input/field_validator.h"

class TFVAbstractPersonDocumentDates : public TFieldValidator {
  KALO_CLASS(TFVAbstractPersonDocumentDates, TFieldValidator)
 public:
  TFVAbstractPersonDocumentDates(TDataSetRecordController* Controller, std::string PersonTable,
                                 std::string PersonKeyField, std::string PersonRefField,
                                 std::string DocumentRefField);

 protected:
  // Whether the person is entered in another person's document (then the
  // document's dates are not the person's own).
  virtual bool IsPersonEntered() { return false; }
  // Null when the record, the person or the date is missing.
  Variant GetPersonBirthDate();
  Variant GetDocumentIssueDate();
  // The type of the linked document; Null when missing.
  Variant GetDocumentType();
  // The validated record's field, when the checks apply to it: Field is the
  // document reference, both references are filled and the person is not
  // entered in another's document.
  bool AppliesTo(TField* Field);

 private:
  Variant DocumentValue(const std::string& FieldName);

  std::string FPersonTable;
  std::string FPersonKeyField;
  std::string FPersonRefField;
  std::string FDocumentRefField;
};

// "Дата выдачи документа, удостоверяющего личность, не должна быть меньше
// даты рождения!" (dates without time).
class TFVBasePersonDocumentDates : public TFVAbstractPersonDocumentDates {
  KALO_CLASS(TFVBasePersonDocumentDates, TFVAbstractPersonDocumentDates)
 public:
  using TFVAbstractPersonDocumentDates::TFVAbstractPersonDocumentDates;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// A birth certificate (document type 16) is refused for a person born
// before the record's "ДатаРегист" minus 14 years and one month.
class TFVRussianPersonDocumentDatesByAge : public TFVAbstractPersonDocumentDates {
  KALO_CLASS(TFVRussianPersonDocumentDatesByAge, TFVAbstractPersonDocumentDates)
 public:
  using TFVAbstractPersonDocumentDates::TFVAbstractPersonDocumentDates;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// The person is entered in another's document when the record's flag field
// holds 2.
class TFVPersonDocumentDates : public TFVBasePersonDocumentDates {
  KALO_CLASS(TFVPersonDocumentDates, TFVBasePersonDocumentDates)
 public:
  TFVPersonDocumentDates(TDataSetRecordController* Controller, std::string FlagField,
                         std::string PersonTable, std::string PersonKeyField,
                         std::string PersonRefField, std::string DocumentRefField);

 protected:
  bool IsPersonEntered() override;

 private:
  std::string FFlagField;
};
