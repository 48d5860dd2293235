#include "app/common/person_texts.h"

#include <utility>
#include <vector>

#include "core/text/strings.h"

std::string DescribePersonForImportLog(const std::string& Surname, const std::string& Name,
                                       const std::string& Patronymic,
                                       const std::string& DepartureDate,
                                       const std::string& RegistrationDate,
                                       const std::string& BirthDate) {
  const std::pair<const char*, std::string> parts[] = {
      {"ФИО", TrimSp(Join({TrimSp(Surname), TrimSp(Name), TrimSp(Patronymic)}, " "))},
      {"дата рождения", TrimSp(BirthDate)},
      {"дата регистрации", TrimSp(RegistrationDate)},
      {"дата убытия", TrimSp(DepartureDate)},
  };
  std::vector<std::string> described;
  for (const auto& [label, value] : parts) {
    if (!value.empty()) described.push_back(std::string(label) + ": " + value);
  }
  return described.empty() ? std::string("данные недоступны") : Join(described, ", ");
}
