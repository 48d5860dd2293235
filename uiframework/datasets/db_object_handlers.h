// What DB objects answer to the application's questions about their
// fields: a field that links a part to its master is auto-assignable (its
// value comes from the master on insert), and a field needs the master
// posted first when it leads, through the links, to a master's primary key
// or lies in a virtual part.
#pragma once

#include <string>
#include <vector>

#include "uiframework/datasets/db_object_defs.h"

// Installs (or removes) the application handlers of
// kEvNeedPrepostMasterByField and kEvIsFieldAutoAssignable for DB objects.
// Objects without a definition are left to other handlers.
void InstallDBObjectEventHandlers(bool Install);

// Whether any of the object-level field names needs the master part posted
// before it can be edited; `schema` holds the parts' tables. A name of no
// part raises EDBObjectSpec_InvalidPartSpecName.
bool DBObjectNeedsPrepostedMaster(TDBObjectSpec* Spec, IDBSchemaSpec* Schema,
                                  const std::vector<std::string>& FieldNames);
