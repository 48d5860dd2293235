// How a pre-registration is named where another record refers to it (the
// edit history, the import's protocol): the guest's names, then the
// registration and departure dates of the planned stay.
#pragma once

#include "core/bus/event.h"

// "8Y3NRH0Z0" for PREDREG (any letter case): "<Фамилия> <Имя> <Отчество>,
// регистрация <date>, убытие <date>", empty parts left out; other tables
// are left to the rest of the chain.
void hnd_DescribePreRegistration(void*, TComEvent& Event);
