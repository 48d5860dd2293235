#include "guestdomain/address/okato.h"

#include "core/exceptions/exceptions.h"

namespace {

constexpr int kLengths[kOKATOLevels + 1] = {0, 2, 5, 8, 11};

int SignificantLength(const std::string& Code) {
  const size_t last = Code.find_last_not_of('0');
  return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
}

}  // namespace

int GetOKATOLevelBySignificantLength(int Length) {
  Contract(Length >= 0, "Отрицательная длина кода ОКАТО");
  for (int level = 0; level < kOKATOLevels; ++level) {
    if (Length <= kLengths[level]) return level;
  }
  return kOKATOLevels;
}

int GetOKATOLengthByLevel(int Level) {
  Contract(Level >= 0 && Level <= kOKATOLevels, "Неверный уровень кода ОКАТО");
  return kLengths[Level];
}

int GetOKATOLevel(const std::string& Code) {
  return GetOKATOLevelBySignificantLength(SignificantLength(Code));
}

std::string TrimOKATO(const std::string& Code) {
  return Code.substr(0, static_cast<size_t>(GetOKATOLengthByLevel(GetOKATOLevel(Code))));
}

std::string GetParentOKATO(const std::string& Code) {
  const int level = GetOKATOLevel(Code);
  if (level == 0) return Code;
  const size_t keep = static_cast<size_t>(GetOKATOLengthByLevel(level - 1));
  std::string parent = Code;
  for (size_t i = keep; i < parent.size(); ++i) parent[i] = '0';
  return parent;
}
