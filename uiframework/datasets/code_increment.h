// The next free code of a classifier: when the user adds or copies a record
// of a table whose main key is a hierarchical code, the new record gets the
// code after the last one of its level.
#pragma once

#include <string>

#include "descriptions/schema/schema_intf.h"

inline constexpr char _SCodeLevelFull[] = "Уровень кодификатора полностью заполнен!";

// Installs (true) or removes (false) the application handler of the row
// command event (kEvPrepareRowCommand) that assigns the code. Installing
// twice keeps one handler.
void InstallCodesMainKeyIncrement(bool Install);

// The code main key of a classifier table: the table has a field "СБК" and
// this is the first field, in field order, that is the unique main key, of
// type indCode and refers to no other table (its own is no other). False for any other table.
bool TryGetCodeMainKey(ITableSpec* Table, ComPtr<IFieldSpec>& Key);
