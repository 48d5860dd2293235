// Snapshots of a record's values, so that a card can put back what the user
// typed after the record was reread or replaced.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/rtl/variant.h"

class TDataSet;

using TFieldValues = std::map<std::string, Variant>;

// The values of the fields that the user may enter or edit (by their
// description), except the Excluded names.
TFieldValues CollectFieldValues(TDataSet* DataSet, const std::set<std::string>& Excluded = {});
// Each field of the dataset named in Values gets its stored value.
void RestoreFieldValues(TDataSet* DataSet, const TFieldValues& Values);
