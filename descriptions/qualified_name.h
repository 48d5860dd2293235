// Qualified field names of datasets over joined tables: the alias of the
// table occurrence in brackets, a dot and the field name ("[PERSON:1].Имя").
// A table that occurs several times in a join is aliased name, name:1,
// name:2 and so on.
#pragma once

#include <string>

#include "core/exceptions/exceptions.h"

struct TQualifiedName {
  std::string Alias;
  std::string FieldName;
};

class EInvalidQualifiedName : public ESException {
  KALO_EXCEPTION(EInvalidQualifiedName, ESException)
 public:
  using ESException::ESException;
};

// The field name alone when the alias used (the given one, or the default
// when that is empty) is empty or equals the default (case-sensitive);
// otherwise the alias in `open`/`close`, then "." and the field name when
// there is one.
std::string FormQualifiedNameStringEx(const std::string& alias, const std::string& fieldName,
                                      char open, char close, const std::string& defaultAlias);
std::string FormQualifiedNameString(const std::string& alias, const std::string& fieldName,
                                    const std::string& defaultAlias = std::string());
std::string QualifiedNameToString(const TQualifiedName& name);
std::string QualifiedNameToStringEx(const TQualifiedName& name, char open, char close);

// A text that does not open with `open` followed later by `close` is a field
// name alone. After the closing character there must be nothing or a "."
// and the field name; anything else raises EInvalidQualifiedName.
TQualifiedName StringToQualifiedNameEx(const std::string& text, char open, char close);
TQualifiedName StringToQualifiedName(const std::string& text);

// "PERSON:2" -> "PERSON".
std::string AliasToTableName(const std::string& alias);
// ("PERSON", 0) -> "PERSON"; ("PERSON", 2) -> "PERSON:2".
std::string TableNameToAlias(const std::string& tableName, int occurrence);
// The occurrence after the first ":", 0 without one; EConvertError for a
// text that is not a number.
int AliasNumber(const std::string& alias);
