// Checks of a related record's key: a candidate is tried against the
// record's validators before a look-up list or the choice window stores it,
// and the chooser's validator checks the field's key when the field is left
// or the record is posted.
#pragma once

#include <string_view>

#include "uiframework/input/field_validator.h"

class TControl;
class TDBObjectChoice;
class TField;
class TDataSet;
class TCustomConnection;

// On the chooser, then on the application list (default: the key must
// satisfy every request of the chooser's request list): check the record
// the key names.
inline constexpr std::string_view kEvDBObjectChoiceValidate = "JKSWYD1H9";
inline constexpr std::string_view kEvAppDBObjectChoiceValidate = "D78F8ULZ1";
// The default check's request of the key in its dataset.
inline constexpr char kChoiceKeyRequest[] = "9F772TOEJ";
struct TEvent_DBObjectChoice_Validate {
  TCustomConnection* Connection = nullptr;
  TDBObjectChoice* Choice = nullptr;
  TDataSet* DataSet = nullptr;  // the related record
  bool Interactive = false;
};

// Puts Value into Field for the time of the record's field check and brings
// the field's value back; a rejection becomes a hint at Control and a
// silent abort. Other errors pass on.
void ValidateDBObjectChoiceValue(const Variant& Value, TField* Field, TControl* Control);

class TDBObjectChoiceFieldValidator : public TFieldValidator {
  KALO_CLASS(TDBObjectChoiceFieldValidator, TFieldValidator)
 public:
  // Frees itself also with Choice.
  TDBObjectChoiceFieldValidator(TDataSetRecordController* Controller, TDBObjectChoice* Choice);
  ~TDBObjectChoiceFieldValidator() override;
  // A key that names no record is accepted.
  bool AllowWrongKeyValue = false;

 protected:
  // The chooser's field: null with typed meaning text, or a key that names
  // no record (or one the chooser's checks refuse), is rejected.
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;

 private:
  // The field's checks; a refusal raises.
  void CheckKey(TCustomConnection* connection, TField* Field, bool Interactive);

  TDBObjectChoice* choice_;
};
