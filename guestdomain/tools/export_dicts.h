// The dump of chosen dictionaries as text files, for the support service or
// another program to read: the folder "dicts" of the start directory holds
// "list.txt", the table names separated by ","; each listed table of the
// schema becomes "<table>.txt" there: its field names joined by ";", the
// line "-----", then one line a record with the field texts joined by ";",
// in ascending order of the table's primary key (its first field without
// one). Lines end with CR LF.
#pragma once

class TCustomConnection;

inline constexpr char kDictsFolder[] = "dicts";
inline constexpr char kDictsListFile[] = "list.txt";
inline constexpr char _SDictsExported[] = "Выгружено: %d";

// Dumps the listed tables of Connection's schema (in schema order, names
// compared without regard to case; blanks and line breaks around a name are
// not part of it) and then tells the number of names in the list, which
// counts a listed name without a table too. Errors of the files and of
// opening a table pass on.
void DoExportDicts(TCustomConnection* Connection);
