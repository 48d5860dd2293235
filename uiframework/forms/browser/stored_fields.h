// How a stored column or sort field of a grid ("NAME", "[PERSON:1].NAME")
// is read back into a field path (field_path.h) over the joins that
// produce its alias. The way back, from paths to joins and stored names, is
// view_settings_joins.h.
#pragma once

#include <string>

#include "descriptions/components/fields_layout.h"
#include "uiframework/forms/grids/field_path.h"

// Reads a stored field (a TColumnItem's or tSortItem's Field) into a path
// of Table: a plain name is a main-table field; a qualified one follows the
// join whose alias it carries back through each join's Source to the main
// table's reference field. A name whose alias no join produces, and a chain
// longer than there are joins (a damaged layout whose joins point at each
// other), give the plain field of the name's field part: the chain is never
// followed more often than Joins has items. EInvalidQualifiedName for a
// name or Source that is no qualified name.
tFieldPath StoredFieldToPath(const ComPtr<ITableSpec>& Table, const std::string& Field,
                             const TJoinInfo* Joins);
