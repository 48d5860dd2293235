// The users technology of a database: whether it has the tables and keys
// that the login with users, stations, sessions and rights needs; the
// department (the entry of the network-address directory that belongs to
// this installation's address) the program works for and whether a code
// lies in it; the owners of a user; whether the user and station records fit
// this installation's address; whether a table's control sums may be trusted
// when keys are generated; and the operation password of a protected table.
// Several answers go through application events so that packages may
// replace them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TObject;
class tASubd;
class tIARecord;

// Asks the database for its list of tables whose control sums were checked
// (data: a pointer to the list, nil on entry).
inline constexpr std::string_view kEvCheckedSubs = "27DXVVFA8";

// True at once when the record's table was already checked in its database;
// otherwise the record's control sum is checked and, when right, the table
// is remembered as checked for the life of the database object. A record
// that belongs to no database is checked every time.
bool CheckRCVForGettingKeyWithID(tIARecord* record);
bool CheckRCVForGettingKeyWithID(tASubd* database, tIARecord* record);
