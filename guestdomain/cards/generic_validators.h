// Generic field validators of the guest domain's cards, and the check of
// fields that become required once another field is filled. Each validator
// hangs on a record controller (TFieldValidator), frees itself with it, and
// rejects with EAbortValidation; their creators neither keep nor free them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "guestdomain/cards/date_checks.h"
#include "platform/rtl/object.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/input/field_validator.h"

// Titles of fields in messages, by field name (letter case ignored).
class TFieldTitles : public TSBaseClass {
  KALO_CLASS(TFieldTitles, TSBaseClass)
 public:
  void AddTitle(const std::string& FieldName, const std::string& Title);
  // Empty when the field has no title here.
  std::string GetTitle(const std::string& FieldName) const;

 private:
  struct TNameLess {
    bool operator()(const std::string& a, const std::string& b) const {
      return AnsiCompareText(a, b) < 0;
    }
  };
  std::map<std::string, std::string, TNameLess> FTitles;
};

// When MasterFieldName is filled in DataSet: one line of the required-field
// message for each dependent field (names in any case) that is a writable
// data field without a value, in field order, joined by CR LF. Empty when
// the master is null or nothing is missing.
std::string CheckDependentFieldsRequired(TDataSet* DataSet, const std::string& MasterFieldName,
                                         const std::vector<std::string>& DependentFieldNames);

// Dates of the named fields may not lie after today. A field's title is the
// one of Titles(), else its schema field's alternate description, else its
// description, else its name.
class TDenyDatesGreaterThanCurrentValidator : public TFieldValidator {
  KALO_CLASS(TDenyDatesGreaterThanCurrentValidator, TFieldValidator)
 public:
  TDenyDatesGreaterThanCurrentValidator(TDataSetRecordController* Controller,
                                        const std::vector<std::string>& FieldNames);
  // Owned by the validator; empty at creation.
  TFieldTitles* Titles() const { return FTitles.get(); }

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::vector<std::string> FFieldNames;  // sorted, letter case ignored
  Owned<TFieldTitles> FTitles = MakeOwned<TFieldTitles>();
};

// The filled dates (and times) of the members keep their order whenever one
// of their fields is validated. Contract: the date names are all empty or
// all given, so are the time names, and not both are all empty.
class TDateTimeSequenceValidator : public TFieldValidator {
  KALO_CLASS(TDateTimeSequenceValidator, TFieldValidator)
 public:
  TDateTimeSequenceValidator(TDataSetRecordController* Controller,
                             std::vector<TDateTimeFieldsRec> Fields, bool DenyEqual);
  bool IsAllDateFieldsEmpty() const;
  bool IsAllTimeFieldsEmpty() const;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::vector<TDateTimeFieldsRec> FFields;
  bool FDenyEqual;
};

// Raises to reject the field's value.
using TFieldValidationCallback = void (*)(TField* Field, const std::string& Text);

// Hands the named field and a fixed text to a callback that decides.
class TCallbackFieldValidator : public TFieldValidator {
  KALO_CLASS(TCallbackFieldValidator, TFieldValidator)
 public:
  TCallbackFieldValidator(TDataSetRecordController* Controller, std::string FieldName,
                          TFieldValidationCallback Callback, std::string Text);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::string FFieldName;
  TFieldValidationCallback FCallback;
  std::string FText;
};

// The dependent fields (names in any case) need a value while the master
// field of the same record is filled.
class TFVDependentFieldsRequired : public TFieldValidator {
  KALO_CLASS(TFVDependentFieldsRequired, TFieldValidator)
 public:
  TFVDependentFieldsRequired(TDataSetRecordController* Controller, std::string MasterFieldName,
                             std::vector<std::string> DependentFieldNames);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::string FMasterFieldName;
  std::vector<std::string> FDependentFieldNames;
};

// The named field's date keeps Mode's relation to today (CheckDateField).
class TFVDateRelationToCurrentDate : public TFieldValidator {
  KALO_CLASS(TFVDateRelationToCurrentDate, TFieldValidator)
 public:
  TFVDateRelationToCurrentDate(TDataSetRecordController* Controller, std::string FieldName,
                               std::string Title, TCheckDateTimeMode Mode);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  std::string FFieldName;
  std::string FTitle;
  TCheckDateTimeMode FMode;
};
