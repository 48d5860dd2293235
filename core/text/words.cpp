// Numbers in Russian words.
#include "core/text/words.h"

#include <cmath>
#include <limits>

namespace {

const char* const kHundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                 "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
const char* const kTeens[] = {"десять",       "одиннадцать", "двенадцать",  "тринадцать",
                              "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                              "восемнадцать", "девятнадцать"};
const char* const kTens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                             "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kUnits[] = {"",     "один",  "два",  "три",    "четыре",
                              "пять", "шесть", "семь", "восемь", "девять"};

void Append(std::string& text, const std::string& word) {
  if (word.empty()) return;
  if (!text.empty()) text += ' ';
  text += word;
}

// Words of 1..999; `feminine` turns 1 and 2 into одна, две.
std::string GroupInWords(unsigned g, bool feminine) {
  std::string text;
  Append(text, kHundreds[g / 100]);
  const unsigned rest = g % 100;
  if (rest >= 10 && rest <= 19) {
    Append(text, kTeens[rest - 10]);
    return text;
  }
  Append(text, kTens[rest / 10]);
  const unsigned unit = rest % 10;
  if (feminine && unit == 1) {
    Append(text, "одна");
  } else if (feminine && unit == 2) {
    Append(text, "две");
  } else {
    Append(text, kUnits[unit]);
  }
  return text;
}

struct GroupName {
  uint64_t scale;
  const char* one;
  const char* few;
  const char* many;
};
// Groups above the billions are spelled too, so that no value of the 64-bit
// range comes out as a smaller number or as "ноль".
const GroupName kGroups[] = {
    {1000000000000000000ULL, "квинтиллион", "квинтиллиона", "квинтиллионов"},
    {1000000000000000ULL, "квадриллион", "квадриллиона", "квадриллионов"},
    {1000000000000ULL, "триллион", "триллиона", "триллионов"},
    {1000000000ULL, "миллиард", "миллиарда", "миллиардов"},
    {1000000ULL, "миллион", "миллиона", "миллионов"},
    {1000ULL, "тысяча", "тысячи", "тысяч"},
};

std::string MagnitudeInText(uint64_t n) {
  std::string text;
  for (const GroupName& group : kGroups) {
    const auto g = static_cast<unsigned>(n / group.scale % 1000);
    if (g == 0) continue;
    Append(text, GroupInWords(g, group.scale == 1000));
    Append(text, GetWordForm(g, group.one, group.few, group.many));
  }
  Append(text, GroupInWords(static_cast<unsigned>(n % 1000), false));
  return text.empty() ? "ноль" : text;
}

const char* const kDenominators[] = {"",          "десят",   "сот", "тысячн", "десятитысячн",
                                     "стотысячн", "миллионн"};

// Replaces a final masculine `from` by the feminine `to` (один -> одна).
void MakeFeminine(std::string& text, const std::string& from, const std::string& to) {
  if (text.ends_with(from)) text.replace(text.size() - from.size(), from.size(), to);
}

}  // namespace

std::string FullText(double value) { return Real2AStr(value, 0); }

std::string GetWordForm(int64_t n, const std::string& one, const std::string& few,
                        const std::string& many) {
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const uint64_t lastTwo = magnitude % 100;
  if (lastTwo >= 11 && lastTwo <= 14) return many;
  switch (magnitude % 10) {
    case 1:
      return one;
    case 2:
    case 3:
    case 4:
      return few;
    default:
      return many;
  }
}

std::string CountInText(int64_t n) {
  if (n < 0) return "минус " + MagnitudeInText(0 - static_cast<uint64_t>(n));
  return MagnitudeInText(static_cast<uint64_t>(n));
}

std::string Real2AStr(double value, uint16_t precision) {
  if (std::isnan(value)) return "ноль";
  if (value < 0) {
    // A negative value that rounds to nothing is plain zero, never "минус ноль".
    const std::string magnitude = Real2AStr(-value, precision);
    return magnitude == "ноль" ? magnitude : "минус " + magnitude;
  }
  int p = precision > 6 ? 6 : precision;
  double wholePart = 0;
  const double fraction = std::modf(value, &wholePart);
  // Beyond the 64-bit range the whole part cannot be spelled; keep the largest.
  uint64_t whole = wholePart >= 18446744073709551616.0 ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(wholePart);
  uint64_t f = 0;
  if (p > 0) {
    uint64_t unit = 1;
    for (int i = 0; i < p; ++i) unit *= 10;
    f = static_cast<uint64_t>(std::nearbyint(fraction * static_cast<double>(unit)));
    if (f >= unit) {  // 0.999 rounded to two places is a whole unit
      f -= unit;
      if (whole < std::numeric_limits<uint64_t>::max()) ++whole;
    }
    while (p > 0 && f % 10 == 0) {
      f /= 10;
      --p;
    }
  }
  std::string text = MagnitudeInText(whole);
  if (p == 0) return text;
  std::string fractionText = MagnitudeInText(f);
  MakeFeminine(fractionText, "один", "одна");
  MakeFeminine(fractionText, "два", "две");
  const bool single = f % 10 == 1 && f % 100 != 11;
  return text + " и " + fractionText + " " + kDenominators[p] + (single ? "ая" : "ых");
}
