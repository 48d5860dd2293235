// The service password that guards the removal of the hotel's stored company
// identifier. Support staff compute the same value on the same day, so it is
// derived, not stored:
//
//   CRC of the general library (register start 0xFFFFFFFF, no final
//   inversion) over the bytes of  <secret> + "dd.mm.yyyy" (today's date),
//   written in decimal; the password is the first six characters.
//
// The secret is the setting "company_id_delete_secret" of the section
// "guestcore" of the program's settings file (SettingsFileName()); without it
// the text the main program passes is used, as before the setting existed.
// The result is compared with what the user types and never logged or shown.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"

inline constexpr char kServicePasswordSection[] = "guestcore";
inline constexpr char kServicePasswordKey[] = "company_id_delete_secret";

// The password for today.
std::string GetPasswordForCompanyIdDelete(const std::string& Text);
// The password of Secret on the given day.
std::string ServicePasswordOfDay(const std::string& Secret, TDateTime Day);
