// Qualified field names ("[ALIAS].Name") of the in-memory record behind an
// object (ExtractRec): the text of a field number, and the number of a
// qualified name.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/qualified_name.h"

class TObject;

// The alias is the record name of the component that owns the field (in a
// compound record), given when AlwaysAlias is set or when it differs from
// the record's own name; the name is the field's name.
std::string GetQualifiedNameString(TObject* Object, int16_t FieldNumber, bool AlwaysAlias);
// With an alias the field is looked up within the component of that record
// name, without one by name alone; true when the number is above 0. The text
// form raises EInvalidQualifiedName for a text that is no qualified name.
bool TryFieldNumberByQualifiedName(TObject* Object, const TQualifiedName& Name, int16_t& Number);
bool TryFieldNumberByQualifiedName(TObject* Object, const std::string& Name, int16_t& Number);
// The same, raising EFieldByQualifiedName (the record's table name, alias and
// name) when not found.
int16_t FieldNumberByQualifiedName(TObject* Object, const TQualifiedName& Name);
int16_t FieldNumberByQualifiedName(TObject* Object, const std::string& Name);
