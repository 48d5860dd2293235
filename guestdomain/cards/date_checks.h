// Date checks of the guest domain's cards: a date field against today or
// against another date field by a comparison mode, a date and time against
// the current date, and the order of a sequence of date (and time) fields.
// The checks compose Russian messages; with RaiseOnError (and in the
// routines that return nothing) a failed check raises EAbortValidation with
// the message, which the record controller shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/date_time.h"

class TDataSet;
class TField;

// The relation the tested date must have to the reference date.
enum TCheckDateTimeMode : uint8_t {
  cdtmLessThan,
  cdtmLessEqual,
  cdtmEqual,
  cdtmGreaterEqual,
  cdtmGreaterThan
};

// The date of Field against today, both without time. Title names the
// tested date and may hold "%s" for the ending of "дат%s" ("дат%s выдачи
// документа"). Returns the message ("Дата выдачи документа не должна быть
// больше текущей даты."), empty when the date keeps the relation or the
// field is null.
std::string CheckDateField(TField* Field, TCheckDateTimeMode Mode, const std::string& Title,
                           bool RaiseOnError);
// The same for the date of Field1 against the date of Field2; Title2 is the
// reference phrase ("дат%s окончания действия документа"). Empty when either
// field is null.
std::string CheckDateFieldPair(TField* Field1, TField* Field2, TCheckDateTimeMode Mode,
                               const std::string& Title1, const std::string& Title2,
                               bool RaiseOnError);

// Field's date and time against today at midnight (-1 earlier, 0 equal, 1
// later): raises "Дата <title> (<value>) <RelationText> текущей (<today>)."
// when the result is Relation, or 0 without AllowEqual. The title is Title,
// or the field's display label when Title is empty, without a leading word
// "Дата". Nothing for a null field.
void CheckDateWithCurrent(TField* Field, int Relation, const std::string& Title,
                          const std::string& RelationText, bool AllowEqual);
void CheckDateIsNotGreaterThanCurrent(TField* Field, const std::string& Title);
void CheckDateIsNotLessThanCurrent(TField* Field, const std::string& Title);
void CheckDateIsGreaterThanCurrent(TField* Field, const std::string& Title);

// The dates without time first, then the times of day: -1, 0 or 1.
int CompareDateTime(TDateTime Date1, TDateTime Time1, TDateTime Date2, TDateTime Time2);

// One member of a sequence: its date field, its time field (empty when the
// sequence has no times) and its title in messages.
struct TDateTimeFieldsRec {
  TDateTimeFieldsRec(std::string DateField, std::string Title)
      : DateFieldName(std::move(DateField)), Title(std::move(Title)) {}
  TDateTimeFieldsRec(std::string DateField, std::string TimeField, std::string Title)
      : DateFieldName(std::move(DateField)),
        TimeFieldName(std::move(TimeField)),
        Title(std::move(Title)) {}
  std::string DateFieldName;
  std::string TimeFieldName;
  std::string Title;
};

// Whether the members of Fields whose date is filled in DataSet follow each
// other in time (neighbours compared; with UseTime dates and then times; an
// equal pair is wrong only with DenyEqual). Returns the message of the last
// wrong pair, empty when none; with RaiseOnError the first wrong pair
// raises. The fields must exist in DataSet.
std::string CheckDateTimeSequence(TDataSet* DataSet, const std::vector<TDateTimeFieldsRec>& Fields,
                                  bool UseTime, bool DenyEqual, bool RaiseOnError);
