// Field validators: checks of the values of a record being entered or
// edited. A validator knows neither the card nor its controls: it hangs on
// the record controller of a dataset and answers the controller's field
// check (kEvValidateField: a field is left, a related object chosen, a
// preset checked, or code asks) and record check (kEvValidateRecord: before
// every post, or code asks).
//
// A rejection is an EAbortValidation with a complete Russian message. It is
// shown once: as a hint at the control being left when the field check
// asked for one, or as an error box with the offending field focused before
// a post, which is then abandoned silently (the exception is an EAbort, so
// the application's handler does not report it again). Any other exception
// is a real error and bypasses both.
//
// Validators of one controller are handlers of the same two events, so the
// newest validator checks first and the first rejection stops the others.
// A validator is made for its controller and frees itself with it; its
// creator neither keeps nor frees it.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "platform/rtl/exception.h"

class TDataSet;
class TDataSetRecordController;
class TField;

// A validator's rejection. Field: the field to focus when the rejection is
// reported for a whole record (nil: none).
class EAbortValidation : public EAbort {
  KALO_EXCEPTION(EAbortValidation, EAbort)
 public:
  // Not to be logged: the validator has shown it, and the application's
  // exception display passes over an EAbort without that flag.
  explicit EAbortValidation(std::string Message, TField* Field = nullptr)
      : EAbort(std::move(Message)), FField(Field) {
    SetExceptionFlag(0, false);
  }
  TField* Field() const { return FField; }
  void SetField(TField* Value) { FField = Value; }

 private:
  TField* FField;
};

inline constexpr char _SRequiredFieldEmpty[] = "Поле '%s' обязательно для заполнения";
inline constexpr char _SDateBeforeYear100[] =
    "Значение даты в поле \"%s\" указано неверно. Ввод дат до 100 года от Р.Х. запрещается";
inline constexpr char _SIntegerOutOfRange[] =
    "Значение поля \"%s\" = %d находится вне допустимого диапазона [%d,%d]";
inline constexpr char _SRecordNotSelectable[] = "Эта запись не может быть выбрана.";
inline constexpr char _SFieldHoldsForbiddenRecord[] =
    "Поле \"%s\" некорректно заполнено, поскольку в нём указана запись, запрещённая для выбора.";

// The base of every validator; checks nothing itself. Derived validators
// override DoValidateField to check one field (returning quietly for the
// fields they do not know), DoValidateRecord for checks across fields, and
// IsValidationNeededDuringPrepost when they need the complete record.
class TFieldValidator : public TSBaseClass {
  KALO_CLASS(TFieldValidator, TSBaseClass)
 public:
  // Hangs the validator on Controller; it frees itself when the controller
  // is destroyed.
  explicit TFieldValidator(TDataSetRecordController* Controller);

  TDataSetRecordController* RecordController() const { return FRecordController; }
  // False only while the controller pre-posts a new record and this
  // validator stands aside during pre-posting.
  bool IsValidationNeeded();

 protected:
  // Whether the check runs while a half-filled new record is pre-posted.
  virtual bool IsValidationNeededDuringPrepost() { return true; }
  // Checks Field; raises EAbortValidation to reject. Interactive: the check
  // came from a control; WholeRecord: it is part of the record check.
  virtual void DoValidateField(TField* Field, bool Interactive, bool WholeRecord);
  // Checks every field that is not read-only, in field order, with
  // DoValidateField (Interactive false, WholeRecord true); a rejection
  // without a field of its own gets the field checked.
  virtual void DoValidateRecord(TDataSet* DataSet);

 private:
  void hnd_RecordController_ValidateField(TComEvent& event);
  void hnd_RecordController_ValidateRecord(TComEvent& event);

  TDataSetRecordController* FRecordController;  // not owned
};

// Demands a value for every required field (its Required flag or an
// algorithm that requires it).
class TRequiredFieldValidator : public TFieldValidator {
  KALO_CLASS(TRequiredFieldValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;
  // Raises EAbortValidation _SRequiredFieldEmpty (with Field) when Field is
  // a writable data field without a value.
  static void ValidateField(TField* Field);

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// The checks every card gets: a date field may not lie before the year
// 100; a 32-bit integer field stays within the limits of its schema range
// field, or else of the in-memory record field it is bound to.
class TDefaultFieldValidator : public TFieldValidator {
  KALO_CLASS(TDefaultFieldValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// Field: the flag of a chosen record that forbids choosing it (nil: no
// such flag). When the flag is set, raises EAbortValidation: with Short the
// plain refusal, else the message naming Caption, the field being filled.
void ValidateRecordSelection(TField* Field, bool Short, const std::string& Caption);

// The application shell's default for a controller being prepared
// ("I4CW6EQWP"): a TDefaultFieldValidator and then a TRequiredFieldValidator,
// so the required check runs first. Install true adds the handler, false
// removes it.
void InstallDefaultFieldValidators(bool Install);
