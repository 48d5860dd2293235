// The procedural database API between result sets and table objects: a set
// from a table's selection and back, copies of sets, the set of a table
// description with the pre-filters that the DB-bound services install
// around their own calls, and new table objects of handlers and sets.
#pragma once

#include "descriptions/db_const.h"

class TObject;
class TSubSchema;
class TAKsTable;
class tMAB;
class tTable;

namespace mdbapi {

// A new set holding a copy of the current selection of `table` (its read
// access closed first), under the table's handler. A failing copy raises
// through the handler's engine-error routine; nil raises EDBException 1.
tMAB* DBTableToRel(TAKsTable* table);
// A new set (the caller's) holding a copy of `set`'s result; a copy of a
// set without result is one without result too. Nil raises EDBException 1.
tMAB* CopyRelTable(tMAB* set);

// Pre-filters, both unset by default. afGetRecRelTable, when set, answers
// GetPreFilteredRelTable alone; hFilterTable narrows the sets of the table
// of its own name.
using TGetRecRelTable = tMAB* (*)(TSubSchema* descr);
extern TGetRecRelTable afGetRecRelTable;
extern tMAB* hFilterTable;

// The set of the records of `descr` that the caller may work with: the
// hook's answer, or the table's set ANDed with hFilterTable when that is
// one of this table, or the table's whole set; then, unless
// `withoutAccess`, cut to the user's access category when the table needs
// it. Nil when the table has no engine handler. The caller owns the set.
tMAB* GetPreFilteredRelTable(TSubSchema* descr, bool withoutAccess);

// Narrows the selection of `table` to the records of `set` (AND); a set
// without result (all records) changes nothing. Either nil raises
// EDBException 1.
void FilterTable(tMAB* set, TAKsTable* table);
// A new table object (the caller's): a handler's table, or the table of a
// set's handler narrowed to the set. Nil and other objects raise a logged
// EError.
tTable* GetTable(TObject* obj);
// Frees obj (nil allowed) and clears the reference.
void FreeDBHandle(TObject*& obj);

// Re-bases a transfer path onto `descr`: the first table's two link fields
// are found by name in descr, which becomes the first table. Nothing for
// nil or an empty path.
void TITransferToTable(tTransferInfo* path, TSubSchema* descr);

}  // namespace mdbapi
