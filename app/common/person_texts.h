// How a person is named in the answer import's log.
#pragma once

#include <string>

// "ФИО: <names>, дата рождения: …, дата регистрации: …, дата убытия: …"
// with each value trimmed and empty parts left out; "данные недоступны"
// when nothing remains.
std::string DescribePersonForImportLog(const std::string& Surname, const std::string& Name,
                                       const std::string& Patronymic,
                                       const std::string& DepartureDate,
                                       const std::string& RegistrationDate,
                                       const std::string& BirthDate);
