// The check of a guest's departure entered on the registration card: which
// date and time may be entered, and which need a second thought. A pure
// function of the entered values, the registration's dates and the present
// moment, so that the card's dialog and the tests ask the same question.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"

inline constexpr char _SDepartureDateMissing[] = "Не указана дата убытия.";
inline constexpr char _SDepartureInFuture[] =
    "Дата-время указаны неверно!\r\nУбытие ИГ отмечается в день выезда ИГ из места пребывания и "
    "не может быть введено заранее.";
inline constexpr char _SDepartureBeforeRegistration[] =
    "Дата указана неверно!\r\nДата убытия не может быть меньше даты регистрации.";
inline constexpr char _SDepartureAfterValidity[] =
    "Дата убытия превышает срок действия документа, подтверждающего право пребывания "
    "(проживания) ИГ в РФ.";
inline constexpr char _SDepartureAfterStay[] =
    "Дата убытия превышает заявленный срок пребывания ИГ в РФ.";
inline constexpr char _SDepartureLate[] =
    "Факт убытия ИГ должен быть отмечен и передан в территориальный орган МВД не позднее 12 "
    "часов дня, следующего за днём убытия.";

// The dialog's answers: accept, or back to the date or to the time edit.
enum TDepartureAnswer : int { daAccept = 0, daBackToDate = 1, daBackToTime = 2 };

// An empty value is 0 (dates and times alike).
struct TDepartureInput {
  TDateTime Date = 0, Time = 0;  // as entered
  TDateTime Registered = 0;      // "ДатаРегист"
  TDateTime Validity = 0;        // "СрокДейств"
  TDateTime Stay = 0;            // "СрокПребыв"
};

// The first applicable message with its kind: an error goes back where
// Answer says; a warning asks, OK accepting and Cancel going back to the
// date. No message: accepted.
struct TDepartureVerdict {
  TDepartureAnswer Answer = daAccept;
  std::string Message;
  bool Warning = false;
};

TDepartureVerdict CheckDeparture(const TDepartureInput& Input, TDateTime Now);
