/*
 * Translates field names between the alias-and-field form and a short form made of two positions.
 * Both directions count in the same lists, the join info's items and the field specs of the
 * alias's table, so a short name keeps its meaning only while neither list is reordered. Going
 * out, the positions are searched for and formatted; coming back, the syntax is checked first,
 * then the digits are read and used as indexes.
 */
#include "descriptions/short_name.h"

#include <charconv>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) {
  return IsDigit(c) || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The end of a run of digits starting at `pos` (`pos` itself when none).
size_t DigitsEnd(const std::string& text, size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// Whether a short name starts at `pos`; its end in `end`.
bool ShortNameAt(const std::string& text, size_t pos, size_t& end) {
  // For "JT12.JF3" at 0 the first digits end at 4, ".JF" fills 4 to 6 and `end` becomes 8. Both
  // runs of digits must be non-empty. `end` has no meaning when the result is false before it is
  // set.
  if (text.compare(pos, 2, "JT") != 0) return false;
  size_t digits = DigitsEnd(text, pos + 2);
  if (digits == pos + 2 || text.compare(digits, 3, ".JF") != 0) return false;
  end = DigitsEnd(text, digits + 3);
  // The number must not run on into a word: "JT1.JF2)" passes, "JT1.JF2x" does not.
  return end != digits + 3 && (end == text.size() || !IsWordChar(text[end]));
}

int ParseIndex(const std::string& text, size_t from, size_t to) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data() + from, text.data() + to, value);
  // The callers pass digits only, so what this catches is a number too large for int, such as
  // "JT99999999999.JF0".
  Contract(ec == std::errc() && ptr == text.data() + to, "Неверное краткое имя поля " + text);
  return value;
}

}  // namespace

std::string GetShortName(int joinIndex, int fieldIndex) {
  Contract(joinIndex >= 0 && fieldIndex >= 0);
  return "JT" + std::to_string(joinIndex) + ".JF" + std::to_string(fieldIndex);
}

bool IsShortName(const std::string& text) {
  size_t end = 0;
  // A failed match moves on by one character, so "JTJT1.JF0" is still found at its second "JT".
  for (size_t pos = text.find("JT"); pos != std::string::npos; pos = text.find("JT", pos + 1)) {
    if (ShortNameAt(text, pos, end)) return true;
  }
  return false;
}

int FindJoinItemIndex(const TJoinInfo* joinInfo, const std::string& alias) {
  std::vector<tJoinItem*> items = joinInfo->Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->Key() == alias) return static_cast<int>(i);
  }
  return -1;
}

std::string QualifiedNameToShortName(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                     const TQualifiedName& name) {
  ComPtr<ITableSpec> table = GetTableSpecByName(schema, AliasToTableName(name.Alias));
  // Stays -1 when no field matches; GetShortName then refuses it, as it does the -1 of an alias
  // that is not found.
  int fieldIndex = -1;
  for (int i = 0; i < table->GetFieldSpecCount(); ++i) {
    if (table->GetFieldSpec(i)->GetFieldName() == name.FieldName) {
      fieldIndex = i;
      break;
    }
  }
  return GetShortName(FindJoinItemIndex(joinInfo, name.Alias), fieldIndex);
}

std::string QualifiedNameToShortName(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                     const std::string& name) {
  return QualifiedNameToShortName(schema, joinInfo, StringToQualifiedName(name));
}

TQualifiedName ShortNameToQualifiedName(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                        const std::string& shortName) {
  size_t end = 0;
  // Stricter than IsShortName: the name must start at 0 and fill the text, so nothing around it is
  // accepted.
  Contract(ShortNameAt(shortName, 0, end) && end == shortName.size(),
           "Неверное краткое имя поля " + shortName);
  size_t dot = shortName.find(".JF");
  // 2 skips "JT" and `dot + 3` skips ".JF"; the syntax check above guarantees that the dot exists.
  int joinIndex = ParseIndex(shortName, 2, dot);
  int fieldIndex = ParseIndex(shortName, dot + 3, end);
  std::vector<tJoinItem*> items = joinInfo->Items();
  // Only the upper bound needs a test, here and for the field below, because a number read from
  // bare digits cannot be negative.
  Contract(static_cast<size_t>(joinIndex) < items.size(), "Неверное краткое имя поля " + shortName);
  TQualifiedName result;
  result.Alias = items[static_cast<size_t>(joinIndex)]->Key();
  ComPtr<ITableSpec> table = GetTableSpecByName(schema, AliasToTableName(result.Alias));
  Contract(fieldIndex < table->GetFieldSpecCount(), "Неверное краткое имя поля " + shortName);
  result.FieldName = table->GetFieldSpec(fieldIndex)->GetFieldName();
  return result;
}

std::string ShortNameToQualifiedNameString(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                           const std::string& shortName) {
  return QualifiedNameToString(ShortNameToQualifiedName(schema, joinInfo, shortName));
}
