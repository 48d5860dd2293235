// The desk auto-start: after a user has logged in on an engine connection,
// the desk-menu item assigned to the user opens. A user without an item of
// his own inherits one from the owners above him in the users' code tree:
// the owners are walked from the nearest up, the walk giving up at the
// first owner without an item and, when every owner has one, taking the
// top-most owner's. A code that names no DESKMENU record opens nothing.
#pragma once

#include <string>

class TMeridDB_Connection;

inline constexpr char _SNoNetAddrDirectory[] = "Не найден справочник сетевой привязки.";

// Installs (true) or removes the handler of the user-logged-in event
// "DYAKC87Y2".
void InstallDSKAutoStart(bool Install);
// The desk-menu code (stored bytes) to open for the logged-in user; empty
// or all zero bytes when none (also when USERS keeps no items). A missing
// user record raises.
std::string AutoStartMenuCode(TMeridDB_Connection* Connection);
