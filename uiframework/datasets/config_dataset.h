// The project configuration record as a dataset: one per record, made on
// first use and kept in the record's attribute "8PON2IHLK" until the
// record, the connection or the dataset itself ends.
#pragma once

#include "platform/classes/custom_connection.h"
#include "uiframework/datasets/mdb_datasets.h"

inline constexpr char kConfigDataSetAttr[] = "8PON2IHLK";

// Nil without a configuration record. The caller does not own the dataset.
TMeridDB_Record* GetConfigRecord(TCustomConnection* Connection);
