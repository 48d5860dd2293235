// Requests that the data layer's checks build or run: the access-category
// restriction of a table as a request, and the search for duplicates behind
// the record changer's uniqueness check (installed into the changer's
// CompaundSearchProc when the library loads).
#pragma once

#include <cstdint>

#include "dblayer/records/changer.h"

class TObject;
class ITableSpec;
class tRootReq;

// A root over the table with the one condition "КатгДоступ" <= the user's
// access category. The caller owns it; on failure nothing is left.
tRootReq* CreateAccessCategoryRequest(TObject* schema, ITableSpec* table);

// The changer's search: narrows the root `request` to records other than
// physical record `exclude` (none when negative; a failure there raises
// EError "Не могу создать ограничение по физическому номеру!"), then applies
// it with the root's own access setting. A request that is no root gives no
// result.
tCompaundFound SearchDuplicates(TObject* request, int32_t exclude);
