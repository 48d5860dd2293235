// Short join names of fields: "JT<n>.JF<m>", where n is the place of the
// join item in the layout's join info and m the place of the field in its
// table's spec. Used where a field name must be short and free of
// brackets, such as a field name of a result set.
#pragma once

#include <string>

#include "descriptions/components/fields_layout.h"
#include "descriptions/qualified_name.h"
#include "descriptions/schema/schema_intf.h"

// Both indexes must be 0 or more (contract).
std::string GetShortName(int joinIndex, int fieldIndex);
// Whether the text holds "JT<digits>.JF<digits>" anywhere, the digits not
// followed by a letter, digit or "_".
bool IsShortName(const std::string& text);
// The place of the first join item whose key equals the alias
// (case-sensitive), else -1.
int FindJoinItemIndex(const TJoinInfo* joinInfo, const std::string& alias);

// The table of the alias must exist (ETableSpecNotFound otherwise); a field
// or alias that is not there breaks GetShortName's contract.
std::string QualifiedNameToShortName(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                     const TQualifiedName& name);
std::string QualifiedNameToShortName(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                     const std::string& name);
// The alias is the key of join item n, the field the name of field m of the
// alias's table. A text that is not a short name, or places out of range,
// break the contract.
TQualifiedName ShortNameToQualifiedName(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                        const std::string& shortName);
std::string ShortNameToQualifiedNameString(IDBSchemaSpec* schema, const TJoinInfo* joinInfo,
                                           const std::string& shortName);
