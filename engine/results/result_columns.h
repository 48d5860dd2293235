// Names of a result's columns, as the results made from them name their
// value columns.
#pragma once

#include <string>

#include "engine/base/ks_types.h"

class tReqResult;

// The name of column `col` (reader numbering) of `result`: a table field's
// element name, a value column's name, else empty.
std::string ColumnName(tReqResult& result, tColNum col);

// The name of the element of table `table` (its index in the result).
std::string TableElementName(const tReqResult& result, int32_t table);
