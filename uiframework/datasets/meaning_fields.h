// What the two forms of object descriptions (loop_sense.h and
// object_descriptions_gen.h) share about meaning fields that refer to other
// tables.
#pragma once

#include <string>

#include "descriptions/schema/schema_intf.h"

// The table a field refers to; nil for a plain field and for a primary key
// (which names its own table as master).
ComPtr<ITableSpec> ReferencedTableOf(IFieldSpec* Field);
// The mark of a followed reference: the referenced table's name, "|" and
// the field's name.
std::string ReferenceKey(ITableSpec* Referenced, IFieldSpec* Field);
// The table's primary key; EError naming the table when it has none.
ComPtr<IFieldSpec> PrimaryKeyOf(ITableSpec* Table);
