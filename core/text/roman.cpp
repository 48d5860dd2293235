// Roman numerals.
#include "core/text/roman.h"

#include <cstddef>

namespace {

struct RomanStep {
  int value;
  const char* text;
};
const RomanStep kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                            {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                            {5, "V"},    {4, "IV"},   {1, "I"}};

}  // namespace

bool CountInRomans(int64_t value, std::string& s) {
  s.clear();
  if (value < 1 || value > 3999) return false;
  for (const RomanStep& step : kSteps) {
    while (value >= step.value) {
      s += step.text;
      value -= step.value;
    }
  }
  return true;
}

void StrCountInRomans(std::string& s) {
  size_t start = 0;
  while (start < s.size() && static_cast<unsigned char>(s[start]) < 33) ++start;
  size_t end = start;
  int64_t number = 0;
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') {
    if (number <= 3999) number = number * 10 + (s[end] - '0');  // larger stays out of range
    ++end;
  }
  std::string roman;
  if (end == start || !CountInRomans(number, roman)) return;
  s.replace(start, end - start, roman);
}
