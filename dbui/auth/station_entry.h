// A station entered in the database's STATIONS under the name this station
// was given in its database options, so that the program started again
// under that name finds itself in the list (the opening refuses a name the
// list lacks). The new record copies the fields of the station the program
// runs on (its level and, with the users technology, its department), only
// the name differs; the key comes from the table as for any new record.
#pragma once

#include <string>

class TMeridDB_Connection;

// Nothing when the database has no STATIONS or a record there already holds
// Name as the opening compares it (the stored text cut to the field's width,
// trailing blanks ignored). Otherwise appends the record; true then. The
// write goes past the authorization tables' guard only for a user with the
// right to enter stations: for any other the guard's refusal passes on and
// nothing is written.
bool EnterStation(TMeridDB_Connection* Connection, const std::string& Name);
