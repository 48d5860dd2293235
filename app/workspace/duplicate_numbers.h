// The duplicate control of registration numbers: a number may occur once a
// year in each registration table. Every database link gets a compound key
// per table over "N регистр" and the year of "ДатаРегист" (no duplicate
// form, no storing anyway); a duplicate is reported with the year's last
// number and the focus on the number's field, so the user types another.
#pragma once

#include "core/bus/event.h"

inline constexpr char _SDuplicateRegistrationNumber[] =
    "Регистрация с номером %d уже есть. Укажите другой номер.\r\n\r\nНомер последней "
    "регистрации %d.";

// "KYP01N1Y6": the keys of REGISTRY and REG_RF on the link's cache.
void hnd_PrepareDBLink_RegistrationNumbers(void*, TComEvent& Event);
// "2JW8R048B" on such a key: the check, and its error's message replaced.
void hnd_CheckRegistrationNumber(void*, TComEvent& Event);
