// The rights of a desk-menu item in the older rights scheme: the table
// RIGHTS holds, per item code ("КодМеню") and user main key, the twelve
// one-byte rights; a user without a record of their own inherits those of
// the nearest owner in the users' code tree ("КодПольз.").
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/old_auth_const.h"
#include "platform/rtl/object.h"

class TMeridDB_Connection;
class tIARecord;
class tTabSelect;

inline constexpr char kOldRightsTable[] = "RIGHTS";
inline constexpr char _SNoMainKeyInSubSchema[] = "Не найден главный ключ в подсхеме";

// Whether the signed-in user may use the item of code ItemCode (the stored
// code bytes), with the item's rights in Rights. Without menu rights in
// force (sfMenuRight empty) or for a user of level 1 or less every right
// but "edit own" and "delete own" (left as they were) is granted. False
// without a connection, when the user, the user's department, a rights
// record of the item or one of the user or an owner is not found. A users
// table without a main key raises a logged EError _SNoMainKeyInSubSchema
// with the table's name.
bool CheckDskRight(TMeridDB_Connection* Connection, const std::string& ItemCode,
                   RightRecType& Rights);

// A copy of Table narrowed to the records whose Field holds Key (the
// field's stored bytes, as long as the field).
Owned<tTabSelect> SelectionWithFieldBytes(tTabSelect* Table, int16_t Field, const std::string& Key);
// The number of the users table's main key field (the field marked as the
// subschema's main key); 0 when it has none.
int16_t UsersMainKeyField(tIARecord* Users);
