// The rights of a desk-menu item in the older rights scheme: the table
// RIGHTS holds, per item code ("КодМеню") and user main key, the twelve
// one-byte rights; a user without a record of their own inherits those of
// the nearest owner in the users' code tree ("КодПольз.").
#pragma once

#include <string>

#include "descriptions/old_auth_const.h"

class TMeridDB_Connection;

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
