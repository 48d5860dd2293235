// Whether a record has changes among named fields, counting only fields
// that the schema's enable rules let the user change.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/dataset.h"

// A field of the dataset, restricted to Names when not empty (case folded),
// whose enable rules (for insert or edit, by the dataset's state) allow it
// and that IsFieldChanged reports; stops at the first.
bool FieldsChanged(TDataSet* DataSet, const std::vector<std::string>& Names);
