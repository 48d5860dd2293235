// The field values that a request fixes: what a new record must hold to
// satisfy it (the presets of a list's new records).
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/variant.h"

class TObject;

struct TFieldsValue {
  std::string FieldName;
  Variant Value;  // texts in 1251
};
using TFieldsValues = std::vector<TFieldsValue>;

// Only a logical node that is not negated and joins with AND fixes values:
// each of its direct conditions that tests equality on a field of the
// node's own table (no path) appends that field's name and the condition's
// value. Nested groups, other comparisons and other tables give nothing.
void GetDefaultFieldsFromReq(TObject* Request, TFieldsValues& Values);
