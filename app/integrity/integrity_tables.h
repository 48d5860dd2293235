// The table helpers the integrity checks share: names and main keys of the
// description's fields, engine selections opened by table name, the empty
// value of a field and the deletion of a whole selection.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/object.h"

class tASubd;
class TSubSchema;
class tpSubSchemaField;
class tTabSelect;

// The name records carry: the field's alias, else its schema field's name.
std::string FieldNameOf(const tpSubSchemaField* Field);
// The table of the schema whose main key is built on the same schema field
// as Field (what a reference field refers to); nil when none.
TSubSchema* ReferencedTableOf(const tpSubSchemaField* Field);
// A selection of all records of the engine table Name of Database; nil when
// the table is not an engine table. Raises the data layer's errors.
Owned<tTabSelect> OpenSelection(tASubd* Database, const std::string& Name);
// Zero bytes of the stored length of the field (the empty value).
std::string EmptyValueOf(tTabSelect* Table, const std::string& FieldName);
// Deletes every selected record straight in the engine; a negative status
// raises the table's engine error. Returns the number deleted.
int32_t DeleteSelected(tTabSelect* Table);
