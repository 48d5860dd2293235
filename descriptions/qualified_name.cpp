/*
 * Composes and parses qualified field names, and converts between table names and numbered
 * aliases. The versions without "Ex" use square brackets.
 */
#include "descriptions/qualified_name.h"

#include "platform/rtl/format.h"

std::string FormQualifiedNameStringEx(const std::string& alias, const std::string& fieldName,
                                      char open, char close, const std::string& defaultAlias) {
  const std::string& used = alias.empty() ? defaultAlias : alias;
  // An empty alias becomes the default and so yields the bare field. With default "PERSON", alias
  // "PERSON" and field "F" give "F", while alias "PERSON:1" gives "[PERSON:1].F".
  if (used.empty() || used == defaultAlias) return fieldName;
  std::string out;
  out += open;
  out += used;
  out += close;
  if (!fieldName.empty()) out += "." + fieldName;
  return out;
}

std::string FormQualifiedNameString(const std::string& alias, const std::string& fieldName,
                                    const std::string& defaultAlias) {
  return FormQualifiedNameStringEx(alias, fieldName, '[', ']', defaultAlias);
}

std::string QualifiedNameToString(const TQualifiedName& name) {
  return QualifiedNameToStringEx(name, '[', ']');
}

std::string QualifiedNameToStringEx(const TQualifiedName& name, char open, char close) {
  // The empty default keeps every non-empty alias in the text.
  return FormQualifiedNameStringEx(name.Alias, name.FieldName, open, close, std::string());
}

TQualifiedName StringToQualifiedNameEx(const std::string& text, char open, char close) {
  TQualifiedName result;
  // The first closing character ends the alias, so an alias cannot contain one.
  size_t closing = text.empty() || text[0] != open ? std::string::npos : text.find(close, 1);
  if (closing == std::string::npos) {
    result.FieldName = text;
    return result;
  }
  result.Alias = text.substr(1, closing - 1);
  // "[PERSON]" stops here with an empty field name. "[PERSON]." passes the dot check and also
  // gives an empty one, since substr accepts a start equal to the size.
  if (closing + 1 == text.size()) return result;
  if (text[closing + 1] != '.') {
    throw EInvalidQualifiedName(
        Format("Неверная запись полного имени поля (%s) отсутствует точка после имени алиаса.",
               text.c_str()));
  }
  result.FieldName = text.substr(closing + 2);
  return result;
}

TQualifiedName StringToQualifiedName(const std::string& text) {
  return StringToQualifiedNameEx(text, '[', ']');
}

std::string AliasToTableName(const std::string& alias) { return alias.substr(0, alias.find(':')); }

std::string TableNameToAlias(const std::string& tableName, int occurrence) {
  return occurrence == 0 ? tableName : tableName + ":" + std::to_string(occurrence);
}

int AliasNumber(const std::string& alias) {
  size_t colon = alias.find(':');
  return colon == std::string::npos ? 0 : StrToInt(alias.substr(colon + 1));
}
