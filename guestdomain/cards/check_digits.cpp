#include "guestdomain/cards/check_digits.h"

#include <cstddef>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The check digit over the first Count digits of Text.
int CheckDigit(const std::string& Text, const int* Weights, size_t Count) {
  int sum = 0;
  for (size_t i = 0; i < Count; ++i) sum += (Text[i] - '0') * Weights[i];
  return sum % 11 % 10;
}

constexpr int kWeights10[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kWeights11[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
constexpr int kWeights12[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};

// Numbers up to this one carry no check number.
constexpr int kLastUncheckedSNILS = 1001998;

}  // namespace

uint8_t CheckINN(const std::string& Text, TINNKind Kind) {
  const size_t length = Kind == innPerson ? 12 : 10;
  if (Text.size() != length) return kCheckWrongLength;
  if (!StringContainsOnlyDigits(Text)) return kCheckBadCharacter;
  if (Kind == innCompany) {
    return CheckDigit(Text, kWeights10, 9) == Text[9] - '0' ? kCheckValid : kCheckWrongDigits;
  }
  if (CheckDigit(Text, kWeights11, 10) != Text[10] - '0') return kCheckWrongDigits;
  if (CheckDigit(Text, kWeights12, 11) != Text[11] - '0') return kCheckWrongDigits;
  return kCheckValid;
}

uint8_t CheckSNILS(const std::string& Text) {
  if (Text.size() != 14) return kCheckWrongLength;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char expected = i == 3 || i == 7 ? '-' : i == 11 ? ' ' : '0';
    if (expected == '0' ? !IsDigit(Text[i]) : Text[i] != expected) return kCheckBadCharacter;
  }
  std::string digits;
  StringContainsOnlyDigits(Text.substr(0, 11), digits);
  int number = 0, sum = 0;
  for (size_t i = 0; i < 9; ++i) {
    number = number * 10 + (digits[i] - '0');
    sum += (digits[i] - '0') * static_cast<int>(9 - i);
  }
  if (number <= kLastUncheckedSNILS) return kCheckValid;
  const int check = (Text[12] - '0') * 10 + (Text[13] - '0');
  return sum % 101 % 100 == check ? kCheckValid : kCheckWrongDigits;
}

bool StringContainsOnlyDigits(const std::string& Text) {
  for (char c : Text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool StringContainsOnlyDigits(const std::string& Text, std::string& Digits) {
  Digits.clear();
  bool only = true;
  for (char c : Text) {
    if (IsDigit(c)) {
      Digits += c;
    } else {
      only = false;
    }
  }
  return only;
}
