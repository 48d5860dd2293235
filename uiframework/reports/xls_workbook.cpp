#include "uiframework/reports/xls_workbook.h"

#include <cstdlib>

#include "core/text/strings.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"

std::string TRangeInfo::GetCellValue(int32_t Column) const {
  if (Column < 1 || static_cast<size_t>(Column) > Values.size()) return {};
  return Values[static_cast<size_t>(Column) - 1];
}

namespace {

bool HasAny(const std::string& Upper, std::initializer_list<const char*> Letters) {
  for (const char* letter : Letters)
    if (Upper.find(letter) != std::string::npos) return true;
  return false;
}

// Up to three numbers separated by Separator, each of digits only.
bool ReadParts(const std::string& Text, char Separator, int (&Parts)[3], int& Count) {
  Count = 0;
  size_t at = 0;
  while (Count < 3) {
    size_t end = Text.find(Separator, at);
    const std::string part = Text.substr(at, end == std::string::npos ? end : end - at);
    if (part.empty() || part.size() > 4 ||
        part.find_first_not_of("0123456789") != std::string::npos)
      return false;
    Parts[Count++] = std::atoi(part.c_str());
    if (end == std::string::npos) return true;
    at = end + 1;
  }
  return false;
}

// A decimal number with "." or "," as the separator.
bool ReadNumber(const std::string& Text, double& Value) {
  if (!LooksLikeNumber(Text)) return false;
  std::string c = Text;
  for (char& ch : c)
    if (ch == ',') ch = '.';
  char* end = nullptr;
  Value = std::strtod(c.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

bool IsDateFormat(const std::string& Format) {
  const std::string f = os::UpperCase1251(Format);
  if (HasAny(f, {"D", "Д", "Y", "Г"})) return true;
  return HasAny(f, {"M", "М"}) && !HasAny(f, {"H", "Ч", "S", "С"});
}

bool IsTimeFormat(const std::string& Format) {
  const std::string f = os::UpperCase1251(Format);
  return HasAny(f, {"H", "Ч", "M", "М", "S", "С"}) && !HasAny(f, {"D", "Д", "Y", "Г"});
}

bool DateStrToDateTime(const std::string& Text, double& Value) {
  int parts[3];
  int count = 0;
  if (!ReadParts(Text, '/', parts, count) || count != 3) return false;
  TDateTime date = 0;
  if (!TryEncodeDate(parts[2], parts[1], parts[0], date)) return false;
  Value = date;
  return true;
}

bool TimeStrToDateTime(const std::string& Text, double& Value) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  if (!ReadParts(Text, ':', parts, count) || count < 2) return false;
  TDateTime time = 0;
  if (!TryEncodeTime(parts[0], parts[1], count == 3 ? parts[2] : 0, 0, time)) return false;
  Value = time;
  return true;
}

bool LooksLikeNumber(const std::string& Text) {
  int digits = 0, separators = 0, signs = 0, exponents = 0;
  for (char c : Text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' || c == ',') {
      if (++separators > 1) return false;
    } else if (c == '+' || c == '-') {
      if (++signs > 2) return false;
    } else if (c == 'E' || c == 'e') {
      if (++exponents > 1) return false;
    } else {
      return false;
    }
  }
  return digits > 0;
}

TCellSetting ConvertCellText(const std::string& Text) {
  TCellSetting s;
  double value = 0;
  const std::string t = TrimSp(Text);
  const size_t digit = t.find_first_not_of("+-");
  const bool leadingZero = digit != std::string::npos && digit + 1 < t.size() && t[digit] == '0' &&
                           t[digit + 1] >= '0' && t[digit + 1] <= '9';
  if (!leadingZero && ReadNumber(t, value)) {
    s.Kind = TCellKind::Number;
    s.Value = value;
  } else {
    s.Kind = TCellKind::String;
    s.Text = Text;
  }
  return s;
}

TCellSetting ClassifyCellText(const std::string& Format, const std::string& Text, bool Formula) {
  const std::string t = TrimSp(Text);
  TCellSetting s;
  if (!t.empty() && t[0] == '=') {
    if (!Formula) {
      s.Text = Text;
      return s;
    }
    s.Kind = TCellKind::Formula;
    s.Text = Text;
    return s;
  }
  if (IsDateFormat(Format)) {
    if (DateStrToDateTime(t, s.Value)) {
      s.Kind = TCellKind::Date;
      return s;
    }
    return ConvertCellText(Text);
  }
  if (IsTimeFormat(Format)) {
    if (TimeStrToDateTime(t, s.Value)) {
      s.Kind = TCellKind::Time;
      return s;
    }
    return ConvertCellText(Text);
  }
  if (LooksLikeNumber(t)) return ConvertCellText(Text);
  s.Kind = TCellKind::String;
  s.Text = Text;
  return s;
}

std::string CellName(int32_t Row, int32_t Column) {
  std::string letters;
  for (int32_t c = Column; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(Row);
}

void RaiseSheetNotFound(const std::string& Name) {
  throw EExcelError(Format(_SSheetNotFound, Name.c_str()));
}
