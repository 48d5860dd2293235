#include "guestdomain/cards/date_checks.h"

#include <cmath>
#include <sstream>

#include "guestdomain/common/log_writer.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/input/field_validator.h"

namespace {

// Indexed by the comparison result + 1.
constexpr const char* kRelationWords[] = {"меньше", "равна", "больше"};
constexpr const char* kDateEndings[] = {"ы", "е", "ы"};

TDateTime DateOnly(TDateTime Value) { return std::trunc(Value); }
TDateTime TimeOnly(TDateTime Value) { return std::fabs(Value - std::trunc(Value)); }
TDateTime Today() { return DateOnly(Now()); }

int Sign(double Difference) { return Difference < 0 ? -1 : Difference > 0 ? 1 : 0; }

// Text with its first "%s" replaced by Value. The titles come from callers
// as plain text with at most that one placeholder, so they never reach a
// printf-style formatter.
std::string FillPlaceholder(std::string Text, const std::string& Value) {
  const size_t at = Text.find("%s");
  if (at != std::string::npos) Text.replace(at, 2, Value);
  return Text;
}

bool IsWrong(int Result, TCheckDateTimeMode Mode) {
  switch (Result) {
    case -1:
      return Mode == cdtmEqual || Mode == cdtmGreaterEqual || Mode == cdtmGreaterThan;
    case 0:
      return Mode == cdtmLessThan || Mode == cdtmGreaterThan;
    default:
      return Mode == cdtmLessThan || Mode == cdtmLessEqual || Mode == cdtmEqual;
  }
}

// "<Title> не должна быть <relation> <reference>." for a wrong Result.
std::string ComposeMessage(int Result, const std::string& Title, const std::string& Reference) {
  std::string title = FillPlaceholder(Title, "а");
  if (!title.empty()) title[0] = os::UpperChar1251(title[0]);
  std::string message = title + " не должна быть " + kRelationWords[Result + 1] + " " +
                        FillPlaceholder(Reference, kDateEndings[Result + 1]);
  if (!message.empty() && message.back() == ',') {
    message.back() = '.';
  } else {
    message += '.';
  }
  return message;
}

std::string Checked(TDateTime Date, TDateTime Reference, TCheckDateTimeMode Mode,
                    const std::string& Title, const std::string& ReferenceTitle, bool RaiseOnError,
                    TField* Field) {
  const int result = Sign(DateOnly(Date) - DateOnly(Reference));
  if (!IsWrong(result, Mode)) return {};
  std::string message = ComposeMessage(result, Title, ReferenceTitle);
  if (RaiseOnError) throw EAbortValidation(message, Field);
  return message;
}

// Title without a leading word "Дата" (any case); the other words joined by
// single blanks.
std::string WithoutDateWord(const std::string& Title) {
  std::istringstream words(Title);
  std::string word, rest;
  bool first = true;
  while (words >> word) {
    if (first && os::UpperCase1251(word) == "ДАТА") {
      first = false;
      continue;
    }
    first = false;
    if (!rest.empty()) rest += ' ';
    rest += word;
  }
  return rest;
}

// The display text of a member: its date, with UseTime a blank and its time.
std::string MemberText(TDataSet* DataSet, const TDateTimeFieldsRec& Member, bool UseTime) {
  std::string text = DataSet->FieldByName(Member.DateFieldName)->DisplayText();
  if (UseTime) text += " " + DataSet->FieldByName(Member.TimeFieldName)->DisplayText();
  return text;
}

TDateTime TimeOf(TDataSet* DataSet, const TDateTimeFieldsRec& Member) {
  return DataSet->FieldByName(Member.TimeFieldName)->AsDateTime();
}

}  // namespace

std::string CheckDateField(TField* Field, TCheckDateTimeMode Mode, const std::string& Title,
                           bool RaiseOnError) {
  if (Field->IsNull()) return {};
  return Checked(Field->AsDateTime(), Today(), Mode, Title, "текущей дат%s", RaiseOnError, Field);
}

std::string CheckDateFieldPair(TField* Field1, TField* Field2, TCheckDateTimeMode Mode,
                               const std::string& Title1, const std::string& Title2,
                               bool RaiseOnError) {
  if (Field1->IsNull() || Field2->IsNull()) return {};
  return Checked(Field1->AsDateTime(), Field2->AsDateTime(), Mode, Title1, Title2, RaiseOnError,
                 Field1);
}

void CheckDateWithCurrent(TField* Field, int Relation, const std::string& Title,
                          const std::string& RelationText, bool AllowEqual) {
  if (Field->IsNull()) return;
  const TDateTime today = Today();
  const int result = Sign(Field->AsDateTime() - today);
  if (result != Relation && (AllowEqual || result != 0)) return;
  const std::string title = WithoutDateWord(Title.empty() ? Field->DisplayLabel() : Title);
  throw EAbortValidation(
      Format("Дата %s (%s) %s текущей (%s).", title.c_str(), Field->DisplayText().c_str(),
             RelationText.c_str(), LongDateText(today).c_str()),
      Field);
}

void CheckDateIsNotGreaterThanCurrent(TField* Field, const std::string& Title) {
  CheckDateWithCurrent(Field, 1, Title, "не должна быть больше", true);
}

void CheckDateIsNotLessThanCurrent(TField* Field, const std::string& Title) {
  CheckDateWithCurrent(Field, -1, Title, "не должна быть меньше", true);
}

void CheckDateIsGreaterThanCurrent(TField* Field, const std::string& Title) {
  CheckDateWithCurrent(Field, -1, Title, "должна быть больше", false);
}

int CompareDateTime(TDateTime Date1, TDateTime Time1, TDateTime Date2, TDateTime Time2) {
  const int dates = Sign(DateOnly(Date1) - DateOnly(Date2));
  return dates != 0 ? dates : Sign(TimeOnly(Time1) - TimeOnly(Time2));
}

std::string CheckDateTimeSequence(TDataSet* DataSet, const std::vector<TDateTimeFieldsRec>& Fields,
                                  bool UseTime, bool DenyEqual, bool RaiseOnError) {
  std::vector<const TDateTimeFieldsRec*> kept;
  for (const TDateTimeFieldsRec& member : Fields) {
    if (!DataSet->FieldByName(member.DateFieldName)->IsNull()) kept.push_back(&member);
  }
  std::string message;
  for (size_t i = 1; i < kept.size(); ++i) {
    const TDateTimeFieldsRec& a = *kept[i - 1];
    const TDateTimeFieldsRec& b = *kept[i];
    const TDateTime dateA = DataSet->FieldByName(a.DateFieldName)->AsDateTime();
    const TDateTime dateB = DataSet->FieldByName(b.DateFieldName)->AsDateTime();
    const int result = UseTime
                           ? CompareDateTime(dateA, TimeOf(DataSet, a), dateB, TimeOf(DataSet, b))
                           : Sign(DateOnly(dateA) - DateOnly(dateB));
    const char* format = nullptr;
    if (result > 0) {
      format = UseTime ? "Дата-время %s (%s) не могут быть больше даты-времени %s (%s)."
                       : "Дата %s (%s) не может быть больше даты %s (%s).";
    } else if (result == 0 && DenyEqual) {
      format = UseTime ? "Дата-время %s (%s) не может быть равна дате-времени %s (%s)."
                       : "Дата %s (%s) не может быть равна дате %s (%s).";
    }
    if (format == nullptr) continue;
    message = Format(format, a.Title.c_str(), MemberText(DataSet, a, UseTime).c_str(),
                     b.Title.c_str(), MemberText(DataSet, b, UseTime).c_str());
    if (RaiseOnError) throw EAbortValidation(message, DataSet->FieldByName(a.DateFieldName));
  }
  return message;
}
